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
  time_t t = static_cast<time_t>(secs);
  struct tm tm {};
  LocalTime out;
  if (::localtime_r(&t, &tm) == nullptr) {
    // Out of the range the system can convert: fall back to UTC fields at
    // the epoch rather than printing garbage.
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
  out.nanos = nanos;
  out.offsetSeconds = static_cast<int32_t>(tm.tm_gmtoff);
  out.zone = tm.tm_zone != nullptr ? tm.tm_zone : "";
  return out;
}

}  // namespace platform
