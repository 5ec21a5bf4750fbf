/*
 * Converts text, error codes and file times between their Win32 forms and the portable ones. An
 * error code first goes through a table of portable meanings; a code missing there keeps its
 * number in a category that asks the system for the message. Both string conversions call the API
 * twice, first for the length and then to fill a buffer of that size.
 */
#include "platform/winapi.h"

#include <string>

namespace platform::win {

namespace {

// Win32 codes whose meaning the C++ library already names portably.
std::errc portable(DWORD code, bool& found) {
  found = true;
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME: return std::errc::no_such_file_or_directory;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return std::errc::permission_denied;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return std::errc::file_exists;
    case ERROR_DIRECTORY: return std::errc::not_a_directory;
    case ERROR_DIR_NOT_EMPTY: return std::errc::directory_not_empty;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return std::errc::no_space_on_device;
    case ERROR_FILENAME_EXCED_RANGE: return std::errc::filename_too_long;
    case ERROR_INVALID_NAME: return std::errc::invalid_argument;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return std::errc::not_enough_memory;
    case ERROR_WRITE_PROTECT: return std::errc::read_only_file_system;
    default: found = false; return std::errc{};
  }
}

// The system's own message for codes without a portable name.
class Win32Category final : public std::error_category {
 public:
  const char* name() const noexcept override { return "win32"; }
  std::string message(int code) const override {
    wchar_t* text = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address through the buffer
    // argument, hence the cast and the LocalFree below. IGNORE_INSERTS leaves placeholders such as
    // %1 as they are, since no arguments are passed.
    DWORD n =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string out;
    if (n > 0 && text != nullptr) out = utf8(std::wstring_view(text, n));
    if (text != nullptr) LocalFree(text);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ')) out.pop_back();
    if (out.empty()) out = "windows error " + std::to_string(static_cast<unsigned long>(code));
    return out;
  }
};

}  // namespace

std::wstring wide(std::string_view s) {
  if (s.empty()) return std::wstring();
  // The explicit length means the view needs no terminating null, and the returned count does not
  // include one.
  int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n);
  return out;
}

std::string utf8(std::wstring_view s) {
  if (s.empty()) return std::string();
  int n = WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::error_code errorCode(DWORD code) {
  bool found = false;
  std::errc e = portable(code, found);
  if (found) return std::make_error_code(e);
  // An error_code points to its category and compares it by address, so one static object serves
  // all codes.
  static const Win32Category category;
  return {static_cast<int>(code), category};
}

std::error_code lastError() { return errorCode(GetLastError()); }

int64_t unixNanos(const FILETIME& ft) {
  // 100 ns steps between 1601-01-01 and 1970-01-01.
  constexpr int64_t kEpochSteps = 116444736000000000LL;
  // The halves are joined as unsigned values, so the low one is not sign-extended over the high
  // one. One second after the Unix epoch is 10000000 steps past kEpochSteps, which gives
  // 1000000000 ns.
  const int64_t steps = static_cast<int64_t>((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
  return (steps - kEpochSteps) * 100;
}

}  // namespace platform::win
