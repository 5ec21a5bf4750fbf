a = "x${1}y"
b = "TRUE"
c = ["a", 1, true, null]
d = <<-EOT
  text
  EOT
e = -1.5e3
f = [name, "b"]
g = "12"
block "one" "two" {
  nested { v = true }
}
