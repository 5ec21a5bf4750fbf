server "db\\inst" {
  tags = ["a", "b"]
  key = "k"
  alias = true
}
