# Top comment
/* block
   comment */
settings {
  required_version = ">= 1.0"
  required_plugins {
    cloud = {
      source = "example/cloud"
      version = "~> 4.0" # pinned
    }
  }
}

variable "region" {
  type = string
  default = "us-east-1"
  description = <<-EOT
    The region.
      Indented line.
    EOT
}

locals {
  names = [for s in var.list : upper(s) if s != ""]
  map = {for k, v in var.m : k => v...}
  cond = var.a ? var.b : -1
  neg = -var.x + 2 * (3 - 1) / 4 % 5
  tpl = "Hello, ${var.name}! %{ if var.x }yes%{ else }no%{ endif }"
  nested = { a = { b = [1, 2, { c = 3 }] } }
  splat = cloud_instance.web[*].id
  attr = cloud_instance.web.0.id
  idx = var.list[0][1]
  fn = lookup(var.m, "k", null)
  long = concat(
    var.a,
    var.b,
  )
  obj = {
    one = 1 // first
    three = 3 # third
    "quoted key" = true
    (var.k) = false
  }
  empty_obj = {}
  empty_list = []
  not = !var.flag
  and = var.a && var.b || !var.c
  cmp = var.a >= 1 && var.b <= 2 && var.c == 3 && var.d != 4 && var.e < 5 && var.f > 6
  heredoc = <<EOF
line ${var.x}
  %{ for i in var.l }${i}%{ endfor }
line ${var.x}
  %{ for i in var.l }${i}%{ endfor }
EOF
  strip = "${~ var.x ~}"
}

resource "cloud_instance" "web" {
  count = 2
  ami           = "ami-123"
  instance_type = "t2.micro"

  tags = {
    Name = "web-${count.index}"
  }

  dynamic "ebs" {
    for_each = var.disks
    content {
      size = ebs.value.size
    }
  }

  lifecycle { create_before_destroy = true }
  provisioner "local-exec" { command = "echo hi" }
}

output "ip" { value = cloud_instance.web[0].public_ip }
module "m" {
  source = "./m"
  list = [
    "a",
    "b", # comment b
    "c",   // comment c
  ]
  args = {
    x = 1, y = 2
  }
}
