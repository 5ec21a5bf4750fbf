a = "€abc"
b = <<EOT
xÃ(y
EOT
