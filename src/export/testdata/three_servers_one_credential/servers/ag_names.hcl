ag_name {
  domain       = "CORP"
  name         = "SalesAG"
  display_name = "Sales (primary)"
}

ag_name {
  domain       = "LAB"
  name         = "TestAG"
  display_name = "Cost $${center}"
}

