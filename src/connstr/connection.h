#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include "base/result.h"

// One connection to a SQL Server instance, described as a plain record, and
// its two connection-string forms: the URL form the SQL Server client opens
// and the ODBC form.
namespace connstr {

// The kinds of connection string, compared byte for byte.
inline constexpr std::string_view DriverMSSQL = "mssql";
inline constexpr std::string_view DriverODBC = "odbc";

struct Connection {
  std::string Driver;  // DriverMSSQL or DriverODBC; empty means DriverMSSQL
  std::string FQDN;    // computer[\instance][,port] in any mix of ":" "," "\"
  std::string User;    // empty: integrated Windows authentication
  std::string Password;
  std::string Database;
  std::string Application;     // empty: the executable's file name
  int64_t DialTimeout = 0;     // seconds; 0 or less: not given
  int64_t ConnectTimeout = 0;  // seconds; 0 or less: not given
  std::string ODBCDriver;      // empty: the preferred installed driver
  std::string Encrypt;         // "", "Optional", "Yes", "No", "Mandatory", "Strict"

  // Empty Driver becomes "mssql", empty FQDN becomes "localhost".
  void setDefaults();

  // The connection string of the record's kind; an unknown kind gives the
  // text "invalid driver: <kind>" in its place.
  std::string String() const;

  std::string Computer() const;
  std::string Instance() const;
  int64_t Port() const;

  // The URL form ("sqlserver://...").
  std::string mssqlString() const;
  // The ODBC form ("Driver={...}; Server=...; ...;").
  std::string odbcString() const;
  // The server as ODBC names it: computer[\instance][,port].
  std::string getODBCServerName() const;
};

// A record of the URL kind with the given fields, defaults applied.
Connection NewConnection(std::string server, std::string user, std::string password, std::string database,
                         std::string app);

struct FQDNParts {
  std::string host;
  std::string instance;
  int64_t port = 0;

  bool operator==(const FQDNParts&) const = default;
};

// Splits a server name into host, instance and port. A name made only of
// separators is taken as an empty one: host "localhost".
FQDNParts parseFQDN(std::string_view fqdn);

// True for the characters that separate the parts of a server name.
bool hostSplitter(char32_t c);

// The host, followed by ":" and the port when the port is not 0.
std::string hostPortString(std::string_view host, int64_t port);

// The file name of the running executable.
base::Result<std::string> exeName();

// A debug form of the record. The password is masked so that the record can
// be logged or shown in a test failure without revealing it.
std::ostream& operator<<(std::ostream& os, const Connection& c);

}  // namespace connstr
