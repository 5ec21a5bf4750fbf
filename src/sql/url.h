#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"

namespace sql {

// How much of the session the client asks to encrypt.
enum class Encryption {
  Disable,  // "disable": the client says it cannot encrypt at all
  Login,    // "false" or no request: at least the login, as the server allows
  Require,  // "true": the whole session, or no connection
  Strict,   // "strict": TLS before any TDS traffic
};

// What a "sqlserver://" URL asks for, decoded.
struct ServerURL {
  std::string host;
  int port = 0;  // 0: none given
  std::string instance;
  bool hasLogin = false;  // user information given: a SQL login, otherwise integrated
  std::string user;
  std::string password;
  std::string appName;
  std::string database;
  int64_t dialTimeout = 0;  // whole seconds, 0: none given
  int64_t connectTimeout = 0;
  Encryption encryption = Encryption::Login;
};

// Parses sqlserver://[user[:password]@]host[:port][/instance][?key=value&...]
// with the query keys "app name", "database", "dial timeout",
// "connect timeout" and "encrypt" (any case, form-encoded). Error messages
// never quote the user information.
base::Result<ServerURL> parseURL(std::string_view url);

// Reaching the server and logging in share one time-out in the ODBC
// drivers: the connect time-out, else the dial time-out, else 15 seconds
// (the usual default of SQL Server clients), so no connection attempt
// waits without end.
inline constexpr int64_t kDefaultLoginTimeout = 15;
int64_t loginTimeout(const ServerURL& u);

}  // namespace sql
