with_null  = "a${null}b"
with_list  = "a${[1, 2]}b"
with_both  = "${null}-${[1]}-${true}"
in_heredoc = <<EOT
x${null}y
EOT
