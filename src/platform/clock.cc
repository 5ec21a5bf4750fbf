#include <chrono>

#include "platform/clock.h"

namespace platform {

namespace {
// Captured while the program loads, so readings count from process start.
const std::chrono::steady_clock::time_point kStart = std::chrono::steady_clock::now();
}  // namespace

int64_t wallNowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

int64_t monotonicNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - kStart).count();
}

}  // namespace platform
