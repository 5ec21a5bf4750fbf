ünïcode = 1
näme = 2
名前 = "値"
