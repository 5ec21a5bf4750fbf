a = name
b = "hello ${who}"
c = upper("x")
