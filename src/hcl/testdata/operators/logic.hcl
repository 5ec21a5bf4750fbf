and = true && false
or  = false || true
not = !true
chain = true && false || true
str_bool = "true" && true
