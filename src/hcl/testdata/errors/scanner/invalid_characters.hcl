a = 1;
b = 'x'
c = `y`
d = 1 @
