# Three servers and their databases.
server "db01" {
  host   = "db01.corp.test"
  weight = 0.5

  database "orders" {
    size_mb = 2048
  }
  database "stock" {
    size_mb = 512
  }
}

server "db02" {
  host   = "db02.corp.test"
  port   = 14330
  weight = 0.25

  database "archive" {
    size_mb = 100000
  }
}

server "web03" {
  host = "web03.corp.test"
}
