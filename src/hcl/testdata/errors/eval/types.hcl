a = 1 + "x"
b = !5
c = true ? 1 : [2]
d = "yes" ? 1 : 2
e = -"a"
