/*
 * Copies the arguments, finds the working directory with a buffer that grows on demand, and ends
 * the process once both output streams are flushed.
 */
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/process.h"

namespace platform {

std::vector<std::string> arguments(int argc, char** argv) {
  std::vector<std::string> out;
  for (int i = 1; i < argc; ++i) out.emplace_back(argv[i]);
  return out;
}

base::Result<std::string> workingDirectory() {
  std::vector<char> buf(4096);
  for (;;) {
    if (::getcwd(buf.data(), buf.size()) != nullptr) return std::string(buf.data());
    // Only ERANGE, a buffer too small, earns another try; eight doublings take 4096 bytes to the 1
    // MiB limit.
    if (errno != ERANGE || buf.size() >= (1u << 20))
      return base::Fail(base::systemError("getwd", ".", {errno, std::generic_category()}));
    buf.resize(buf.size() * 2);
  }
}

void exitNow(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
  ::_exit(status);
}

}  // namespace platform
