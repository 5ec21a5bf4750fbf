#pragma once

#include <string>
#include <vector>

#include "base/result.h"

namespace platform {

// The names of the ODBC drivers installed on this machine, in the order the
// system lists them: on Windows the value names of the registry key
// HKEY_LOCAL_MACHINE\SOFTWARE\ODBC\ODBCINST.INI\ODBC Drivers, elsewhere the
// driver manager's list of installed drivers.
base::Result<std::vector<std::string>> installedODBCDrivers();

}  // namespace platform
