defaults { tags = ["a"] }
server "🇫🇷" {
  tags = [1, 2
}
ag_name {}
server "x\\y" { alias = "no" }
