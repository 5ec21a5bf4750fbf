text = <<EOT
sum: ${1 + 1}
%{ for x in ["a", "b"] ~}
item ${x}
%{ endfor ~}
done
EOT
