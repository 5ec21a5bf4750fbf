#include <unistd.h>

#include <cerrno>

#include "platform/console.h"

namespace platform {

namespace {

// Hands every write straight to file descriptor 1, so a failure is seen
// with its reason while errno still holds it.
class StdoutBuf final : public DirectBuf {
 protected:
  bool writeAll(const char* s, size_t n) override {
    lastError_ = {};
    while (n > 0) {
      const ssize_t done = ::write(STDOUT_FILENO, s, n);
      if (done < 0) {
        if (errno == EINTR) continue;
        lastError_ = std::error_code(errno, std::generic_category());
        return false;
      }
      if (done == 0) {  // nothing taken and no reason: stop rather than spin
        lastError_ = std::make_error_code(std::errc::io_error);
        return false;
      }
      s += done;
      n -= static_cast<size_t>(done);
    }
    return true;
  }
};

}  // namespace

std::ostream& colourStdout() {
  // Live for the whole process, like std::cout.
  static StdoutBuf buf;
  static std::ostream stream(&buf);
  return stream;
}

// Here the colour stream passes every byte unchanged already.
std::ostream& plainStdout() { return colourStdout(); }

}  // namespace platform
