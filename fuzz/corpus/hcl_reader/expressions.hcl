x = "${upper("a")}-%{ if true }y%{ endif }" + [for v in [1,2]: v * 2][0]
y = <<-EOT
  text
  EOT
