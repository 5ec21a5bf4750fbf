text = <<EOT
line one
  line two
EOT
empty = <<EOT
EOT
after = 1
