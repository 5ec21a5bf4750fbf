# A small estate.
name  = "estate"
title = upper("servers of ${domain}")
port  = 1433 + 1

server "db01" {
  host = "${id}.${domain}"
  tags = ["prod", "orders"]
}

server "web03" {
  host = "${id}.${domain}"
}
