# Test instances.
defaults {
  tags = ["test"]
}

server "SQLTEST\DEV" {
  display_name = "Development"
}

# This one was copied from production by mistake: its key collides with
# the production entry, so the linter reports it.
server "sql01\prod" {
  display_name = "Copy of Sales"
}
