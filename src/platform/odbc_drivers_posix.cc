#include "platform/odbc_drivers.h"

#include <odbcinst.h>

#include <algorithm>
#include <limits>
#include <string_view>

namespace platform {
namespace {

// The driver manager's last installer error, or a plain note when it has none.
base::Error installerError() {
  DWORD code = 0;
  char msg[SQL_MAX_MESSAGE_LENGTH] = {};
  WORD len = 0;
  const RETCODE rc = SQLInstallerError(1, &code, msg, sizeof msg, &len);
  if ((rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO) && msg[0] != '\0') {
    return base::Error(msg);
  }
  return base::Error("the driver manager gave no reason");
}

}  // namespace

base::Result<std::vector<std::string>> installedODBCDrivers() {
  constexpr size_t kMax = std::numeric_limits<WORD>::max();
  for (size_t size = 4096;; size = std::min(size * 2, kMax)) {
    std::string buf(size, '\0');
    WORD out = 0;
    if (!SQLGetInstalledDrivers(buf.data(), static_cast<WORD>(size), &out)) {
      return base::Fail(installerError().wrap("sqlgetinstalleddrivers"));
    }
    // The list is NUL-separated and ends with an empty name. A list that
    // fills the buffer may have been cut, so it is read again in a larger one.
    if (static_cast<size_t>(out) + 1 >= size) {
      if (size == kMax) {
        return base::Fail(base::Error("the list of installed drivers is too long").wrap("sqlgetinstalleddrivers"));
      }
      continue;
    }
    std::vector<std::string> names;
    std::string_view rest(buf.data(), out);
    while (!rest.empty()) {
      const size_t end = rest.find('\0');
      const std::string_view name = rest.substr(0, end);
      if (name.empty()) break;
      names.emplace_back(name);
      if (end == std::string_view::npos) break;
      rest.remove_prefix(end + 1);
    }
    return names;
  }
}

}  // namespace platform
