a = [1, 2][5]
b = { k = 1 }["missing"]
c = { k = 1 }.other
d = "text"[0]
e = [1][-1]
