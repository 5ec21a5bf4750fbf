#include <time.h>

#include <atomic>

#include "log/localtime.h"

namespace logging {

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

LocalTime localTime(std::chrono::system_clock::time_point t) {
  using namespace std::chrono;
  auto ns = duration_cast<nanoseconds>(t.time_since_epoch()).count();
  // Floor division, so moments before 1970 keep a fraction in [0, 1s).
  int64_t secs = ns / 1'000'000'000;
  int64_t frac = ns % 1'000'000'000;
  if (frac < 0) {
    frac += 1'000'000'000;
    --secs;
  }
  refreshZone(secs);
  time_t tt = static_cast<time_t>(secs);
  struct tm tm {};
  LocalTime out;
  out.nanosecond = static_cast<int>(frac);
  if (localtime_r(&tt, &tm) == nullptr) {
    // Beyond what the C library can break down: show UTC.
    year_month_day ymd{floor<days>(sys_seconds{seconds{secs}})};
    auto sinceMidnight = secs - floor<days>(sys_seconds{seconds{secs}}).time_since_epoch().count() * 86400;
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
  out.offsetSeconds = static_cast<int>(tm.tm_gmtoff);
  if (tm.tm_zone != nullptr) out.zone = tm.tm_zone;
  return out;
}

}  // namespace logging
