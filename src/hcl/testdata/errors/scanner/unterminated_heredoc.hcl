a = <<EOT
no end marker
