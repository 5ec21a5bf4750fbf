a = "ok"
b = "café au lait" # Latin-1, not UTF-8
c = "after"
