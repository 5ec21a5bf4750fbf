a = 1 + 2 * 3
b = (1 + 2) * 3
c = 1 < 2 && 3 > 2 || false
d = !false == true
e = -2 * -3
