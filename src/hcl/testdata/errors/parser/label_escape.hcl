# A label's bad escape ends at its quote: the block is read on.
server "A\P" {
  key = "a\b"
}
k = "\q"
