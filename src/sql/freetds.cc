#include "sql/freetds.h"

namespace sql {

namespace {

// Values go inside braces so that ";" and "=" stay part of them. This
// driver release ends a braced value at the first "}" and does not read a
// doubled "}}" as one, so such a value cannot be passed on at all.
base::Status checkValue(std::string_view what, std::string_view v) {
  for (unsigned char c : v) {
    if (c == '}')
      return base::Fail(base::Error(std::string(what) + " holds \"}\", which the FreeTDS driver cannot take"));
    if (c < 0x20 || c == 0x7f) {
      return base::Fail(base::Error(std::string(what) + " holds a control character"));
    }
  }
  return base::Status::Ok();
}

std::string braced(std::string_view v) { return "{" + std::string(v) + "}"; }

}  // namespace

base::Result<std::string> freeTDSConnectString(const ServerURL& u, std::string_view driver) {
  struct Checked {
    const char* what;
    std::string_view value;
  } checks[] = {
      {"the ODBC driver name", driver},       {"the host", u.host},
      {"the instance", u.instance},           {"the user name", u.user},
      {"the password", u.password},           {"the \"app name\" value", u.appName},
      {"the \"database\" value", u.database},
  };
  for (const Checked& c : checks) {
    if (auto st = checkValue(c.what, c.value); !st.ok()) return base::Fail(st.error());
  }

  std::string s = "DRIVER=" + braced(driver) + ";";
  // The driver cannot take "host:port" as the server; with a port the port
  // wins over the instance, and only an instance without a port is looked
  // up through the browser service (UDP 1434). That lookup waits about 16 s
  // when nothing answers, whatever the time-outs say.
  if (u.port != 0) {
    s += "SERVER=" + braced(u.host) + ";PORT=" + std::to_string(u.port) + ";";
  } else if (!u.instance.empty()) {
    s += "SERVER=" + braced(u.host + "\\" + u.instance) + ";";
  } else {
    s += "SERVER=" + braced(u.host) + ";PORT=1433;";
  }
  // Left on auto, the driver retries a failed connect with another version
  // and reports the failure twice.
  s += "TDS_Version=7.4;ClientCharset=UTF-8;";
  // "request" offers encryption and lets the server decide (at least the
  // login is encrypted when it can be); "off" tells the server that the
  // client cannot encrypt at all.
  switch (u.encryption) {
    case Encryption::Disable: s += "Encryption=off;"; break;
    case Encryption::Strict:
      return base::Fail(base::Error("encrypt=strict cannot be honoured: the FreeTDS driver has no strict encryption"));
    case Encryption::Login: s += "Encryption=request;"; break;
    case Encryption::Require: s += "Encryption=require;"; break;
  }
  if (!u.appName.empty()) s += "APP=" + braced(u.appName) + ";";
  if (!u.database.empty()) s += "DATABASE=" + braced(u.database) + ";";
  if (u.hasLogin) {
    s += "UID=" + braced(u.user) + ";PWD=" + braced(u.password) + ";";
  } else {
    // Integrated login: Kerberos from the running account's credentials.
    s += "Trusted_Connection=Yes;";
  }
  return s;
}

}  // namespace sql
