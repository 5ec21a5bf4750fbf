server "a" {}
server "A" {}
ag_name {
  domain = "d"
  name = "n"
  display_name = "x"
}
ag_name {
  domain = "d"
  name = "n"
  display_name = "y"
}
server "a\b" { key = "é x" }
