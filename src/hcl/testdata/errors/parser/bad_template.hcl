a = "%{ if true }no end"
b = "${"
c = "%{ endif }"
