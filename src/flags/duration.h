#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "base/result.h"

namespace flags {

// Reads a duration such as "300ms", "-1.5h" or "2h45m": an optional sign,
// then one or more decimal numbers, each with an optional fraction and a
// unit ("ns", "us" or "µs", "ms", "s", "m", "h"); "0" alone is allowed. A
// value beyond the nanosecond range is an error.
base::Result<std::chrono::nanoseconds> parseDuration(std::string_view text);

// "0s", "1.5ms", "999µs", "1s", "1m0s", "2h45m0s", "-1.5s".
std::string formatDuration(std::chrono::nanoseconds d);

}  // namespace flags
