ok = 1
a = "never closed
