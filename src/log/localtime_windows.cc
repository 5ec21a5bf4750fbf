#include <stdlib.h>
#include <time.h>

#include "log/localtime.h"

namespace logging {

LocalTime localTime(std::chrono::system_clock::time_point t) {
  using namespace std::chrono;
  auto ns = duration_cast<nanoseconds>(t.time_since_epoch()).count();
  int64_t secs = ns / 1'000'000'000;
  int64_t frac = ns % 1'000'000'000;
  if (frac < 0) {
    frac += 1'000'000'000;
    --secs;
  }
  _tzset();
  __time64_t tt = secs;
  struct tm tm {};
  LocalTime out;
  out.nanosecond = static_cast<int>(frac);
  if (_localtime64_s(&tm, &tt) != 0) return out;
  out.year = tm.tm_year + 1900;
  out.month = tm.tm_mon + 1;
  out.day = tm.tm_mday;
  out.hour = tm.tm_hour;
  out.minute = tm.tm_min;
  out.second = tm.tm_sec;
  // The broken-down local time read as if it were UTC, less the moment
  // itself, is the zone's offset at that moment.
  struct tm copy = tm;
  out.offsetSeconds = static_cast<int>(_mkgmtime64(&copy) - tt);
  // The system C library (msvcrt) keeps the zone names in _tzname, set by
  // _tzset above; it has no _get_tzname.
  const char* name = _tzname[tm.tm_isdst > 0 ? 1 : 0];
  if (name != nullptr) out.zone = name;
  return out;
}

}  // namespace logging
