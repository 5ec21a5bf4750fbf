/*
 * Reads arguments and working directory through the wide-character API and converts them to UTF-8,
 * and ends the process after flushing both output streams.
 */
#include <cstdio>
#include <string>

#include "platform/process.h"
#include "platform/winapi.h"

#include <shellapi.h>

namespace platform {

std::vector<std::string> arguments(int argc, char** argv) {
  int n = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &n);
  std::vector<std::string> out;
  // If the wide command line cannot be split, argv is used as it stands.
  if (wide == nullptr) {
    for (int i = 1; i < argc; ++i) out.emplace_back(argv[i]);
    return out;
  }
  for (int i = 1; i < n; ++i) out.push_back(win::utf8(wide[i]));
  LocalFree(wide);
  return out;
}

base::Result<std::string> workingDirectory() {
  std::wstring buf(MAX_PATH, L'\0');
  // Another thread may change the directory between two calls, so a size just reported can already
  // be too small; the tries are bounded.
  for (int attempt = 0; attempt < 4; ++attempt) {
    const DWORD n = GetCurrentDirectoryW(static_cast<DWORD>(buf.size()), buf.data());
    if (n == 0) return base::Fail(base::systemError("getwd", ".", win::lastError()));
    // On success n leaves out the terminator, so it is below the buffer's size.
    if (n < buf.size()) return win::utf8(std::wstring_view(buf.data(), n));
    buf.resize(n);  // n is the size needed, terminator included
  }
  return base::Fail(base::systemError("getwd", ".", std::make_error_code(std::errc::filename_too_long)));
}

void exitNow(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
  // Unlike ExitProcess, this runs no library's clean-up on the way out.
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
  // Reached only if TerminateProcess returns, since this function must not.
  ExitProcess(static_cast<UINT>(status));
}

}  // namespace platform
