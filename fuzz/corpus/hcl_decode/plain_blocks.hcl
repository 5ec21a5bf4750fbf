server "SQL2\\INST1" {
  server       = "SQL2.corp,1433"
  display_name = "Genève"
  tags         = ["prod", "EMEA",]
  alias        = false
  port         = 1433
  ignore_backups_list = [
    "tempdb", # scratch
  ]
}
ag_name {
  domain = "corp.example.com"
  name   = "AG_2"
  display_name = null
}
