nmae = "typo"
port = "many" + 1

server "db01" {
  tags = "prod"
}

title = upper(["servers"])
