block {
  text = <<-EOT
    indented
      more
    back
    EOT
}
