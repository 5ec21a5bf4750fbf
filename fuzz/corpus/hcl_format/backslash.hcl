server "SQL01\PROD" {
  key = "a\b"   # c
  instance_name = "x"
}
