dup_key  = { for x in ["a", "a"] : x => 1 }
bad_cond = [for x in [1] : x if "maybe"]
not_coll = [for x in 5 : x]
