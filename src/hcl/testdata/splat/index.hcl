first  = [10, 20, 30][0]
key    = { a = 1 }["a"]
legacy = [10, 20].1
deep   = { l = [{ x = "y" }] }.l[0].x
