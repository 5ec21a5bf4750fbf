defaults {
}

server "SQL02\\REPORTS" {
  key                 = "sql02-reports"
  ignore_backups_list = ["Staging", "Archive"]
}

server "db01.corp.test" {
  display_name = "Orders"
  tags         = ["prod", "orders"]
  credential   = "svc-monitor"
  key          = "db01"
}

server "web03.corp.test" {
  key            = "web03"
  ignore_backups = true
}

