defaults {
  tags = ["generated"]
  credential = "monitor"
}

server "SQL1\\INST0" {
  server = "SQL1.corp,1433"
  display_name = "Zürich 1" # the first
  tags = [ "prod",
    "EMEA", // region
  ]
  ignore_backups = true
  port = 1433
  ratio = 1.5e3
  none = null
}
ag_name {
  name = "AG_1"
}
empty {}
x y "z" {
	a = "\"q\" \t"
}
