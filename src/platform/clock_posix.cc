#include <time.h>

#include <atomic>
#include <chrono>

#include "platform/clock.h"

namespace platform {

namespace {

// localtime_r need not notice a changed TZ or zone file; tzset makes it do
// so, but it looks the zone file up each time. Once a second is enough for
// a change to show, and spares a run that logs thousands of lines as many
// look-ups.
void refreshZone(int64_t secs) {
  static std::atomic<int64_t> lastRefresh{INT64_MIN};
  int64_t last = lastRefresh.load(std::memory_order_relaxed);
  if (last == secs) return;
  tzset();
  lastRefresh.compare_exchange_strong(last, secs, std::memory_order_relaxed);
}

}  // namespace

LocalTime localTime(int64_t unixNs) {
  int64_t secs = unixNs / 1000000000;
  int64_t nanos = unixNs % 1000000000;
  if (nanos < 0) {  // floor division, so times before 1970 keep a positive fraction
    nanos += 1000000000;
    secs -= 1;
  }
  refreshZone(secs);
  time_t t = static_cast<time_t>(secs);
  struct tm tm {};
  LocalTime out;
  out.nanos = nanos;
  if (::localtime_r(&t, &tm) == nullptr) {
    // Beyond what the C library can break down: the fields in UTC.
    using namespace std::chrono;
    const sys_days day = floor<days>(sys_seconds{seconds{secs}});
    const year_month_day ymd{day};
    const int64_t sinceMidnight = secs - duration_cast<seconds>(day.time_since_epoch()).count();
    out.year = static_cast<int>(ymd.year());
    out.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    out.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    out.hour = static_cast<int>(sinceMidnight / 3600);
    out.minute = static_cast<int>(sinceMidnight / 60 % 60);
    out.second = static_cast<int>(sinceMidnight % 60);
    out.zone = "UTC";
    return out;
  }
  out.year = tm.tm_year + 1900;
  out.month = tm.tm_mon + 1;
  out.day = tm.tm_mday;
  out.hour = tm.tm_hour;
  out.minute = tm.tm_min;
  out.second = tm.tm_sec;
  out.offsetSeconds = static_cast<int32_t>(tm.tm_gmtoff);
  out.zone = tm.tm_zone != nullptr ? tm.tm_zone : "";
  return out;
}

}  // namespace platform
