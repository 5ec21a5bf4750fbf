server "db01" {
  host   = "db01.corp.test"
  weight = "heavy"

  database "orders" {
  }
}

server "db02" {
  port = 1433
  database "жж" "extra" {
    size_mb = 1
  }
}
