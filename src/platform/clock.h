#pragma once

#include <cstdint>
#include <string>

// Wall-clock and monotonic readings, and the local calendar form of a wall
// time. The conversion to local time asks the operating system for the zone.
namespace platform {

// A wall time broken down in the machine's local time zone.
struct LocalTime {
  int year = 0;
  int month = 0;  // 1 to 12
  int day = 0;    // 1 to 31
  int hour = 0;   // 0 to 23
  int minute = 0;
  int second = 0;
  int64_t nanos = 0;          // 0 to 999999999
  int32_t offsetSeconds = 0;  // east of UTC
  std::string zone;           // abbreviation such as "CET"
};

// Nanoseconds since the Unix epoch, from the wall clock.
int64_t wallNowNs();

// Nanoseconds elapsed since the process started, from a clock that never
// jumps (the program's first use of this module counts as its start).
int64_t monotonicNs();

// `unixNs` in the local time zone.
LocalTime localTime(int64_t unixNs);

}  // namespace platform
