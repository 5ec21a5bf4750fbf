# A small estate.
name  = "estate"
title = upper("servers of ${domain}")
port  = 1433 + 1

server "db01" {
  host = "db01.${domain}"
  tags = ["prod", "orders"]
}

server "web03" {
  host = "web03.${domain}"
}
