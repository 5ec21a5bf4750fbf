pick  = true ? "yes" : "no"
other = 1 > 2 ? "yes" : "no"
nest  = false ? 1 : true ? 2 : 3
unify = true ? 1 : "x"
