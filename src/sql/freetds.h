#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"
#include "sql/url.h"

namespace sql {

// The DSN-less ODBC connection string that makes the FreeTDS driver
// (registered as `driver`) connect as `u` asks, or an error naming what
// that driver cannot honour. The text may hold the password: never show it.
base::Result<std::string> freeTDSConnectString(const ServerURL& u, std::string_view driver);

}  // namespace sql
