defaults {
  credential     = "svc"
  ignore_backups = false
  tags           = ["prod", "eu"]
}

server "db01" {
  server       = "db01.corp.test"
  display_name = "DB 01"
  key          = "db01"
  port         = 1433
  alias        = null
}

ag_name {
  domain       = "corp.test"
  name         = "ag1"
  display_name = 7
}
