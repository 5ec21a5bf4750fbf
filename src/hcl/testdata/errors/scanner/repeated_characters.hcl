# Bitwise operators are told of four times, "**" and ";" once.
a = x | y | z
b = x & y
c = x ^ y
d = ~x
e = 2 ** 3
f = 2 ** 4
g = 1; h = 2;
