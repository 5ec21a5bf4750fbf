ident_label plain "quoted" {}
escaped "a\\b \"q\"" {}
empty_label "" {}
