# Production instances. Every server here is tagged "prod" and uses the
# monitoring credential unless it says otherwise.
defaults {
  tags                = ["prod"]
  credential          = "monitor"
  ignore_backups_list = ["tempdb", "Scratch"]
}

server "SQL01\PROD" {
  display_name = "Sales (primary)"
  tags         = ["sales", "tier1"]
}

server "SQL02\PROD" {
  display_name = "Sales (secondary)"
  tags         = ["sales"]
}

server "hr-db.corp.example.com" {
  key            = "hr"
  display_name   = "HR"
  credential     = "hr-reader"
  ignore_backups = true
}

server "SQL03" {
  server = "sql03.corp.example.com,1433"
  alias  = true
}
