#include "platform/odbc_drivers.h"

#include "platform/winapi.h"

#include <system_error>

namespace platform {
namespace {

// The same reading of a system error code as the rest of the platform
// layer gives (a missing key reads "no such file or directory").
base::Error registryError(LONG rc) {
  const std::error_code code = win::errorCode(static_cast<DWORD>(rc));
  return base::Error(base::reasonText(code), code);
}

std::string toUtf8(const wchar_t* s, DWORD len) {
  if (len == 0) return std::string();
  const int n = WideCharToMultiByte(CP_UTF8, 0, s, static_cast<int>(len), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, s, static_cast<int>(len), out.data(), n, nullptr, nullptr);
  return out;
}

// Closes the key on every way out of the listing.
class KeyCloser {
 public:
  explicit KeyCloser(HKEY key) : key_(key) {}
  ~KeyCloser() { RegCloseKey(key_); }
  KeyCloser(const KeyCloser&) = delete;
  KeyCloser& operator=(const KeyCloser&) = delete;

 private:
  HKEY key_;
};

}  // namespace

base::Result<std::vector<std::string>> installedODBCDrivers() {
  HKEY key = nullptr;
  // Query-value access alone and no view flag: the process's own view.
  LONG rc = RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\ODBC\\ODBCINST.INI\\ODBC Drivers", 0, KEY_QUERY_VALUE, &key);
  if (rc != ERROR_SUCCESS) return base::Fail(registryError(rc).wrap("openkey"));
  KeyCloser closer(key);

  DWORD longest = 0;
  rc = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &longest, nullptr, nullptr,
                        nullptr);
  if (rc != ERROR_SUCCESS) return base::Fail(registryError(rc).wrap("readvaluenames"));

  std::vector<std::string> names;
  std::wstring name(static_cast<size_t>(longest) + 1, L'\0');
  // Value names are at most 16383 characters long; the cap ends the loop
  // even if the key keeps reporting longer names.
  constexpr size_t kLongestName = 32768;
  for (DWORD i = 0;;) {
    DWORD len = static_cast<DWORD>(name.size());
    rc = RegEnumValueW(key, i, name.data(), &len, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    if (rc == ERROR_MORE_DATA && name.size() < kLongestName) {
      // A value with a longer name was added after the size was asked for.
      name.resize(name.size() * 2);
      continue;
    }
    if (rc != ERROR_SUCCESS) return base::Fail(registryError(rc).wrap("readvaluenames"));
    names.push_back(toUtf8(name.data(), len));
    ++i;
  }
  return names;
}

}  // namespace platform
