a = 1
bbb = 2 # c1
cc = 3    # c2

dddd = {
  e = 5 # c3
  ffffff = [1,
    2]
}
g = [
  1,
  [2,
   3],
]
h = func(a, b)[0]
i = (a + b) * c
j = "${a}${b}"
k = [ for x in [ 1, 2 ] : x ]
l = { for x in y : x => x if x }
m = a.b[*].c
n = a[ "x" ]
o = 1.5e3
p = var.x ? { a = 1 } : { a = 2 }
q = -1
r = [-1, - 2, 3 - -4]
t = "${ { a = 1 } }"
u = <<EOT
  keep   spacing   here
EOT
block "x" "y" {
}
block2 {}
empty {
}
x = {
  # only comment
}
y = [ # trailing
]
z = "a" /* inline */ # end
