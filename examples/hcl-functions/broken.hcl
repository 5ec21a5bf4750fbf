name = upper("db")
	port = port_after(70000)
hosts = join(",", "db01")
