/*
 * Copies the platform layer's broken-down time into the logger's own type, and wraps reading the
 * current time as a callable clock.
 */
#include "log/localtime.h"

#include "platform/clock.h"

namespace logging {

LocalTime localTime(std::chrono::system_clock::time_point t) {
  using namespace std::chrono;
  // The tick of system_clock differs between standard libraries, so the count is converted to
  // nanoseconds first.
  const platform::LocalTime p = platform::localTime(duration_cast<nanoseconds>(t.time_since_epoch()).count());
  LocalTime out;
  out.year = p.year;
  out.month = p.month;
  out.day = p.day;
  out.hour = p.hour;
  out.minute = p.minute;
  out.second = p.second;
  out.nanosecond = static_cast<int>(p.nanos);
  out.offsetSeconds = p.offsetSeconds;
  out.zone = p.zone;
  return out;
}

Clock systemClock() {
  return [] { return localTime(std::chrono::system_clock::now()); };
}

}  // namespace logging
