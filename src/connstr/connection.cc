/*
 * Fills in connection defaults, picks the connection string builder by driver, and splits a server
 * name into host, instance and port. Defaults are applied to copies when a string or a name part
 * is asked for, so reading from a Connection leaves it unchanged. The name parts are not stored:
 * each accessor parses FQDN again.
 */
#include "connstr/connection.h"

#include <ostream>

#include "connstr/fields.h"
#include "connstr/machine.h"
#include "platform/fs.h"

namespace connstr {
namespace {

FQDNParts partsOf(Connection c) {
  if (c.FQDN.empty()) c.FQDN = "localhost";
  return parseFQDN(c.FQDN);
}

}  // namespace

// Fills only empty fields, so calling it again changes nothing.
void Connection::setDefaults() {
  if (Driver.empty()) Driver = DriverMSSQL;
  if (FQDN.empty()) FQDN = "localhost";
}

Connection NewConnection(std::string server, std::string user, std::string password, std::string database,
                         std::string app) {
  Connection c;
  c.Driver = DriverMSSQL;
  c.FQDN = std::move(server);
  c.User = std::move(user);
  c.Password = std::move(password);
  c.Database = std::move(database);
  c.Application = std::move(app);
  c.setDefaults();
  return c;
}

std::string Connection::String() const { return connectionString(*this, thisMachine()); }
// The qualifier is needed: inside the class the plain name finds the member, which hides the free
// function.
std::string Connection::mssqlString() const { return connstr::mssqlString(*this, thisMachine()); }
std::string Connection::odbcString() const { return connstr::odbcString(*this, thisMachine()); }

// An unknown driver yields a message in place of a connection string, not an exception.
std::string connectionString(Connection c, const Machine& m) {
  c.setDefaults();
  if (c.Driver == DriverMSSQL) return mssqlString(std::move(c), m);
  if (c.Driver == DriverODBC) return odbcString(std::move(c), m);
  return "invalid driver: " + c.Driver;
}

std::string Connection::Computer() const { return partsOf(*this).host; }
std::string Connection::Instance() const { return partsOf(*this).instance; }
int64_t Connection::Port() const { return partsOf(*this).port; }

bool hostSplitter(char32_t c) { return c == U':' || c == U',' || c == U'\\'; }

// The number of fields decides their meaning: HOST, INST and 1433 become host, instance and port.
// With more than three, only the host is kept.
FQDNParts parseFQDN(std::string_view fqdn) {
  std::vector<std::string> f = splitFields(fqdn);
  FQDNParts p;
  switch (f.size()) {
    case 0:
      // Nothing but separators: the same as an empty name.
      p.host = "localhost";
      break;
    case 1: p.host = std::move(f[0]); break;
    case 2: {
      p.host = std::move(f[0]);
      // A second field that reads as an integer in range is the port; otherwise it is the instance
      // name.
      const Integer port = readInteger(f[1]);
      if (port.valid && port.inRange)
        p.port = port.value;
      else
        p.instance = std::move(f[1]);
      break;
    }
    case 3: {
      p.host = std::move(f[0]);
      p.instance = std::move(f[1]);
      p.port = readInteger(f[2]).value;
      break;
    }
    default: p.host = std::move(f[0]); break;
  }
  return p;
}

// Port 0 stands for none: db with 1433 gives db:1433, db with 0 gives db.
std::string hostPortString(std::string_view host, int64_t port) {
  std::string out(host);
  if (port != 0) {
    out += ':';
    out += std::to_string(port);
  }
  return out;
}

base::Result<std::string> exeName() {
  auto path = platform::executablePath();
  if (!path) return base::Fail(std::move(path).error().wrap("os.executable"));
  const std::string& p = path.value();
  // Accepts both separators, so /opt/app/tool gives tool; a path without one is returned whole.
  const size_t cut = p.find_last_of("\\/");
  return cut == std::string::npos ? p : p.substr(cut + 1);
}

std::ostream& operator<<(std::ostream& os, const Connection& c) {
  // Ends each field with a comma, which is why Encrypt, the last, is written by hand.
  auto text = [&os](std::string_view name, const std::string& v) -> std::ostream& {
    return os << name << ": \"" << v << "\", ";
  };
  os << "Connection{";
  text("Driver", c.Driver);
  text("FQDN", c.FQDN);
  text("User", c.User);
  // Only whether a password is set, never its text or length.
  os << "Password: " << (c.Password.empty() ? "\"\"" : "\"********\"") << ", ";
  text("Database", c.Database);
  text("Application", c.Application);
  os << "DialTimeout: " << c.DialTimeout << ", ConnectTimeout: " << c.ConnectTimeout << ", ";
  text("ODBCDriver", c.ODBCDriver);
  return os << "Encrypt: \"" << c.Encrypt << "\"}";
}

}  // namespace connstr
