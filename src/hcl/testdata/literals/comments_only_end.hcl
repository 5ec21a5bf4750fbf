before = 1
/* a comment
   over lines */ after = 2
# no newline at the end