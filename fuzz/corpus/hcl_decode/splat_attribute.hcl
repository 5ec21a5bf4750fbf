names  = [{ name = "a" }, { name = "b" }].*.name
full   = [{ n = { v = 1 } }, { n = { v = 2 } }][*].n.v
single = { name = "solo" }[*].name
none   = null[*]
empty  = [][*].x
