# Availability-group display names shared by every environment.
ag_name {
  domain       = "corp.example.com"
  name         = "AG_SALES"
  display_name = "Sales availability group"
}

ag_name {
  domain       = "corp.example.com"
  name         = "AG_HR"
  display_name = "HR availability group"
}
