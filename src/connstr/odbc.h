#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace connstr {

// SQL Server ODBC drivers, most preferred first, spelled as their makers do.
inline constexpr std::array<std::string_view, 7> orderedDrivers = {
    "ODBC Driver 18 for SQL Server",
    "ODBC Driver 17 for SQL Server",
    "ODBC Driver 13 for SQL Server",
    "SQL Server Native Client 11.0",
    "ODBC Driver 11 for SQL Server",
    "SQL Server Native Client 10.0",
    "SQL Server",
};

// "no drivers found": no preferred driver is installed. A returned error is
// this one when its code() equals ErrNoDrivers.code().
extern const base::Error ErrNoDrivers;

// The names of the installed ODBC drivers in ascending byte order.
base::Result<std::vector<std::string>> getDrivers();

// The most preferred installed driver, spelled as in orderedDrivers.
base::Result<std::string> BestDriver();

// The choice of BestDriver over a given list of installed names: names
// match when equal under Unicode simple case folding.
base::Result<std::string> chooseDriver(const std::vector<std::string>& installed);

}  // namespace connstr
