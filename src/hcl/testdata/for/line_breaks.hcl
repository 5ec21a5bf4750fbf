# for expressions laid out over several lines, in braces and brackets
object = {
  for k, v in { a = 1, b = 2 } :
  k => v
}
object_if = {
  for k, v in { a = 1, b = 2 } : k => v
  if v > 1
}
object_blank_lines = {

  for k, v in { a = 1 } : k => v

}
object_broken_everywhere = {
  for
  k,
  v
  in
  { a = "x" }
  :
  v
  =>
  k
  if
  k == "a"
}
object_comment_first = { # the keys and values swapped
  for k, v in { a = "x" } : v => k
}
object_grouped = {
  for x in ["a", "b", "a"] :
  x => x...
}
tuple = [
  for x in [1, 2, 3] :
  x * 2
]
tuple_if = [
  for x in [1, 2, 3, 4] : x
  if x % 2 == 0
]
tuple_broken_everywhere = [
  for
  i,
  x
  in
  ["a", "b"]
  :
  "${i}${x}"
  if
  i > 0
]
