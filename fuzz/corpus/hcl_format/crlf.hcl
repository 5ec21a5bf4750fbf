a = 1
bb = 2 # c
block {
  x = <<EOT
  keep
EOT
}
