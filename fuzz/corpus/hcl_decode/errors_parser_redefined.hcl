a = 1
a = 2
block {
  x = 1
  x = 2
}
