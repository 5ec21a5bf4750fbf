/*
 * Picks the SQL Server driver to use from those installed. BestDriver lists the names through
 * getDrivers and hands them to chooseDriver, which matches them against orderedDrivers; a failed
 * listing is wrapped, while no match gives ErrNoDrivers.
 */
#include "connstr/odbc.h"

#include <algorithm>
#include <system_error>

#include "base/unicode.h"
#include "platform/odbc_drivers.h"

namespace connstr {
namespace {

// Gives ErrNoDrivers a code of its own, so callers can recognise it.
class DriverErrorCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "connstr"; }
  std::string message(int) const override { return "no drivers found"; }
};

// Error codes compare equal only when they share the category object, so there must be one
// instance.
const std::error_category& driverErrorCategory() {
  static const DriverErrorCategory category;
  return category;
}

}  // namespace

const base::Error ErrNoDrivers("no drivers found", std::error_code(1, driverErrorCategory()));

base::Result<std::vector<std::string>> getDrivers() {
  auto names = platform::installedODBCDrivers();
  if (!names) return names;
  std::sort(names->begin(), names->end());
  return names;
}

base::Result<std::string> chooseDriver(const std::vector<std::string>& installed) {
  std::vector<std::string> folded;
  folded.reserve(installed.size());
  for (const auto& name : installed) folded.push_back(base::caseFold(name));
  // The outer loop follows preference, so with "SQL Server" and "ODBC Driver 17 for SQL Server"
  // installed the latter wins in either order.
  for (std::string_view preferred : orderedDrivers) {
    if (std::find(folded.begin(), folded.end(), base::caseFold(preferred)) != folded.end()) {
      return std::string(preferred);
    }
  }
  return base::Fail(ErrNoDrivers);
}

base::Result<std::string> BestDriver() {
  auto installed = getDrivers();
  if (!installed) return base::Fail(std::move(installed).error().wrap("getDrivers"));
  return chooseDriver(installed.value());
}

}  // namespace connstr
