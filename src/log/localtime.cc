#include "log/localtime.h"

namespace logging {

Clock systemClock() {
  return [] { return localTime(std::chrono::system_clock::now()); };
}

}  // namespace logging
