service "api" {
  workers = 4
  listen {
    port = 80800
  }
  listen {
    port = 8081
  }
  backend "primary" {
    hosts = upper("db01")
  }
}
