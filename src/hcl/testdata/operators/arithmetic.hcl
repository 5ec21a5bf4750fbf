add      = 1 + 2
sub      = 10 - 2 - 3
mul      = 2 * 3
div      = 7 / 2
mod      = -7 % 3
exact    = 0.1 + 0.2
neg      = -(2 + 3)
str_num  = "1" + 2
