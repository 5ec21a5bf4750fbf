top = 1
server "a" {
  key = "k"
  inner {
    deep "x" "y" {
      v = true
    }
  }
}
server "b" {
}
