left    = "hello ${~ "world" }"
right   = "${"hello" ~} !"
both    = "a  %{ if true ~}  b  %{~ endif }  c"
between = "${"hello" ~}${" world"}"
