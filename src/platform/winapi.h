#pragma once

// Helpers shared by the Windows implementations of the platform layer; only
// *_windows.cc files include this header.
#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

namespace platform::win {

// UTF-8 to UTF-16 for the system calls; invalid bytes become U+FFFD.
std::wstring wide(std::string_view utf8);

// UTF-16 from the system back to UTF-8; lone surrogates become U+FFFD.
std::string utf8(std::wstring_view utf16);

// A Win32 error code as an error_code. The codes that have a portable
// meaning (not found, access denied, exists, ...) compare equal to the
// matching std::errc and read the same as on other systems; the others read
// as the system's own message.
std::error_code errorCode(DWORD code);

// errorCode(GetLastError()).
std::error_code lastError();

// Closes a handle on every way out.
class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() { reset(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  Handle& operator=(Handle&& other) noexcept {
    if (this != &other) {
      reset();
      h_ = other.h_;
      other.h_ = nullptr;
    }
    return *this;
  }
  HANDLE get() const { return h_; }
  bool valid() const { return h_ != nullptr && h_ != INVALID_HANDLE_VALUE; }
  // Closes the handle now; returns false when closing failed.
  bool reset() {
    bool ok = true;
    if (valid()) ok = CloseHandle(h_) != 0;
    h_ = nullptr;
    return ok;
  }

 private:
  HANDLE h_ = nullptr;
};

// Nanoseconds since the Unix epoch of a FILETIME (100 ns steps since 1601).
int64_t unixNanos(const FILETIME& ft);

}  // namespace platform::win
