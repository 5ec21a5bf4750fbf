no_key = {
  for x in ["a"] :
  x
}
tuple_key = [
  for k, v in { a = 1 } :
  k => v
]
unclosed = {
  for k, v in { a = 1 } : k => v
  v
}
