server "a" {
  key = "k"
