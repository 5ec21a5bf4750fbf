invert = { for k, v in { a = "x", b = "y" } : v => k }
group  = { for x in ["a", "b", "a"] : x => x... }
filter = { for k, v in { a = 1, b = 2 } : k => v if v > 1 }
