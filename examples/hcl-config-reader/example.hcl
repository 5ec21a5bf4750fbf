service "api" {
  workers = max(2, length(["a", "b", "c"]))
  listen {
    port = 8080
  }
  tls = "certs/${lower("API")}.pem"
  backend "primary" {
    hosts  = split(",", "db01:5432,db02:5432")
    weight = 0.75
  }
  backend "replica" {
    hosts = ["db03:5432"]
  }
}

service "metrics" {
  listen {
    address = "127.0.0.1"
    port    = 9100
  }
  backend "local" {
    hosts = [join(":", ["localhost", 9090])]
  }
}
