#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/result.h"
#include "sql/driver.h"

// The ODBC driver manager as a client: connections made with a DSN-less
// connection string, one-row queries, and the driver manager's list of
// installed drivers. The header holds no ODBC types.
namespace sql {

// The registered name of the first installed ODBC driver whose library file
// name starts with `libraryPrefix`.
base::Result<std::string> findODBCDriver(std::string_view libraryPrefix);

// Connects with `connectString`. `loginTimeout` in seconds bounds reaching
// the server and logging in; 0 leaves the driver's own default. A failure's text is every diagnostic record of the
// failed call, in order, on one line.
base::Result<std::unique_ptr<Conn>> odbcConnect(const std::string& connectString, int64_t loginTimeout);

}  // namespace sql
