#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace logging {

// A moment broken down in the machine's local time zone.
struct LocalTime {
  int year = 1970;
  int month = 1;  // 1 to 12
  int day = 1;    // 1 to 31
  int hour = 0;   // 0 to 23
  int minute = 0;
  int second = 0;
  int nanosecond = 0;     // 0 to 999999999
  int offsetSeconds = 0;  // east of UTC
  std::string zone;       // abbreviation such as "CET"; may be empty
};

// `t` in the local time zone of this process (the TZ variable or the
// system's zone).
LocalTime localTime(std::chrono::system_clock::time_point t);

// Where a logger takes the time of a line. Tests give a fixed one.
using Clock = std::function<LocalTime()>;

// The current local time.
Clock systemClock();

}  // namespace logging
