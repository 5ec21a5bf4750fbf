#pragma once

#include <string>
#include <string_view>

#include "base/result.h"
#include "sql/url.h"

namespace sql {

// The DSN-less ODBC connection string that makes a SQL Server ODBC driver of
// Windows (registered as `driver`) connect as `u` asks, or an error naming
// what it cannot honour. The text may hold the password: never show it.
base::Result<std::string> msODBCConnectString(const ServerURL& u, std::string_view driver);

}  // namespace sql
