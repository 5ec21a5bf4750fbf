empty_tuple  = []
empty_object = {}
tuple        = [1, "two", true, null]
trailing     = [1, 2,]
multi_line = [
  "a",
  "b"
]
object = {
  a     = 1
  "b c" = 2
  d     = [3]
}
commas     = { x = 1, y = 2 }
colon      = { k: "v" }
nested     = { inner = { deep = [{ e = 1 }] } }
paren_key  = { ("a") = 1 }
dup_keys   = { a = 1, a = 2 }
