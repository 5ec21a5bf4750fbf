lt  = 1 < 2
le  = 2 <= 2
gt  = 3 > 4
ge  = 4 >= 5
eq  = "a" == "a"
ne  = [1, 2] != [1, 2]
mix = 1 == "1"
nul = null == null
