#include <stdlib.h>
#include <time.h>

#include "platform/clock.h"

namespace platform {

LocalTime localTime(int64_t unixNs) {
  int64_t secs = unixNs / 1000000000;
  int64_t nanos = unixNs % 1000000000;
  if (nanos < 0) {  // floor division, so times before 1970 keep a positive fraction
    nanos += 1000000000;
    secs -= 1;
  }
  _tzset();
  const __time64_t t = secs;
  struct tm tm {};
  LocalTime out;
  out.nanos = nanos;
  if (_localtime64_s(&tm, &t) != 0) {
    // Out of the range the system can convert: the epoch in UTC rather
    // than garbage, as on other systems.
    out.year = 1970;
    out.month = out.day = 1;
    out.zone = "UTC";
    return out;
  }
  out.year = tm.tm_year + 1900;
  out.month = tm.tm_mon + 1;
  out.day = tm.tm_mday;
  out.hour = tm.tm_hour;
  out.minute = tm.tm_min;
  out.second = tm.tm_sec;
  // The local fields read back as UTC, less the moment itself, give the
  // zone's offset at that moment.
  struct tm copy = tm;
  out.offsetSeconds = static_cast<int32_t>(_mkgmtime64(&copy) - t);
  // The system C library (msvcrt) keeps the zone names in _tzname, set by
  // _tzset above; it has no _get_tzname.
  const char* name = _tzname[tm.tm_isdst > 0 ? 1 : 0];
  if (name != nullptr) out.zone = name;
  return out;
}

}  // namespace platform
