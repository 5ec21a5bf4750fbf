server "ok" {
  server = "sql01\\prod"
  display_name = "Prod"
}
