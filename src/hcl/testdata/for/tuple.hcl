double = [for x in [1, 2, 3] : x * 2]
index  = [for i, x in ["a", "b"] : "${i}:${x}"]
filter = [for x in [1, 2, 3, 4] : x if x % 2 == 0]
keys   = [for k, v in { b = 2, a = 1 } : k]
