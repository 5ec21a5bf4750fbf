# hash comment
a = 1 # after a value
// slash comment
b = 2 // after a value
/* block
   comment */
c = /* inside */ 3
