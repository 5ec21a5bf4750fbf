#include "sql/msodbc.h"

namespace sql {

namespace {

// A value the driver reads literally: in braces, a "}" doubled. Control
// characters have no place in any of these values and are refused.
base::Result<std::string> braced(std::string_view what, std::string_view v) {
  std::string out = "{";
  for (char c : v) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) return base::Fail(base::Error(std::string(what) + " holds a control character"));
    out += c;
    if (c == '}') out += '}';
  }
  out += '}';
  return out;
}

}  // namespace

base::Result<std::string> msODBCConnectString(const ServerURL& u, std::string_view driver) {
  std::string s;
  auto add = [&s](std::string_view key, std::string_view what, std::string_view value) -> base::Status {
    auto v = braced(what, value);
    if (!v.ok()) return base::Fail(std::move(v).error());
    s += key;
    s += '=';
    s += *v;
    s += ';';
    return base::Status::Ok();
  };
  if (auto st = add("Driver", "the ODBC driver name", driver); !st.ok()) return base::Fail(st.error());
  // With a port the port wins over the instance; only an instance without
  // a port is looked up through the browser service. "host,port" already
  // means TCP to these drivers; without a "tcp:" prefix the FreeTDS driver,
  // which stands in for them in the tests under wine, reads it too.
  std::string server = u.host;
  if (u.port != 0) {
    server = u.host + "," + std::to_string(u.port);
  } else if (!u.instance.empty()) {
    server = u.host + "\\" + u.instance;
  }
  if (auto st = add("Server", "the server", server); !st.ok()) return base::Fail(st.error());
  switch (u.encryption) {
    case Encryption::Disable:
    case Encryption::Login: s += "Encrypt=no;"; break;
    case Encryption::Require: s += "Encrypt=yes;"; break;
    case Encryption::Strict:
      if (driver != "ODBC Driver 18 for SQL Server")
        return base::Fail(base::Error("encrypt=strict cannot be honoured: the driver \"" + std::string(driver) +
                                      "\" has no strict encryption"));
      s += "Encrypt=strict;";
      break;
  }
  if (!u.appName.empty()) {
    if (auto st = add("APP", "the \"app name\" value", u.appName); !st.ok()) return base::Fail(st.error());
  }
  if (!u.database.empty()) {
    if (auto st = add("Database", "the \"database\" value", u.database); !st.ok()) return base::Fail(st.error());
  }
  if (u.hasLogin) {
    if (auto st = add("UID", "the user name", u.user); !st.ok()) return base::Fail(st.error());
    if (auto st = add("PWD", "the password", u.password); !st.ok()) return base::Fail(st.error());
  } else {
    // Integrated login with the running account's credentials.
    s += "Trusted_Connection=Yes;";
  }
  return s;
}

}  // namespace sql
