/*
 * Checks the text forms of a moment against literal strings, then the conversion of a system time
 * to local fields under several TZ settings. The first test builds its moments by hand and so
 * doesn't depend on the machine's zone. The second changes the environment of the process and puts
 * TZ back after its cases.
 */
#include "log/timefmt.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>

#include "log/localtime.h"

namespace logging {
namespace {

using namespace std::chrono;

LocalTime at(int y, int mo, int d, int h, int mi, int s, int ns, int off, std::string zone) {
  return LocalTime{y, mo, d, h, mi, s, ns, off, std::move(zone)};
}

TEST(TimeText, EveryForm) {
  struct Case {
    LocalTime t;
    nanoseconds sinceStart;
    std::string clock, plain, rfc, tick;
  };
  // The cases cover zero, positive and negative offsets, a fraction that loses its trailing zeros,
  // one that keeps all nine digits, and an empty zone, where the offset is printed twice.
  const Case cases[] = {
      {at(2024, 3, 9, 7, 5, 3, 0, 3600, "CET"), nanoseconds(12'000'000'001), "07:05:03", "2024/03/09 07:05:03",
       "2024-03-09T07:05:03+01:00", "2024-03-09 07:05:03 +0100 CET m=+12.000000001"},
      {at(1999, 12, 31, 23, 59, 59, 500'000'000, 0, "UTC"), nanoseconds(0), "23:59:59", "1999/12/31 23:59:59",
       "1999-12-31T23:59:59Z", "1999-12-31 23:59:59.5 +0000 UTC m=+0.000000000"},
      {at(2021, 1, 2, 0, 0, 0, 120'000, -(3 * 3600 + 30 * 60), "-0330"), nanoseconds(987'654'321), "00:00:00",
       "2021/01/02 00:00:00", "2021-01-02T00:00:00-03:30", "2021-01-02 00:00:00.00012 -0330 -0330 m=+0.987654321"},
      {at(2030, 6, 1, 12, 0, 0, 999'999'999, 19800, ""), nanoseconds(3'600'000'000'000), "12:00:00",
       "2030/06/01 12:00:00", "2030-06-01T12:00:00+05:30",
       "2030-06-01 12:00:00.999999999 +0530 +0530 m=+3600.000000000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(clockText(c.t), c.clock);
    EXPECT_EQ(plainStamp(c.t), c.plain);
    EXPECT_EQ(rfc3339(c.t), c.rfc);
    EXPECT_EQ(tickText(c.t, c.sinceStart), c.tick);
  }
}

// Joins the fields unpadded, so one comparison checks them all. Its caller is compiled out on
// Windows, hence the attribute.
[[maybe_unused]] std::string describe(const LocalTime& t) {
  return std::to_string(t.year) + "-" + std::to_string(t.month) + "-" + std::to_string(t.day) + " " +
         std::to_string(t.hour) + ":" + std::to_string(t.minute) + ":" + std::to_string(t.second) + "." +
         std::to_string(t.nanosecond) + " " + std::to_string(t.offsetSeconds) + " " + t.zone;
}

// The conversion follows the zone that TZ names, summer time included.
TEST(LocalTime, FollowsTheZoneInTz) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX TZ rules (summer time by M-dates) are not read on Windows";
#else
  struct Case {
    const char* tz;
    int64_t unixNs;
    std::string want;
  };
  // TZ strings count offsets west of UTC as positive, so "XST+3:30" is -12600 seconds. One
  // nanosecond before 1970 is second -1 with fraction 999999999, which that zone shows as 20:29:59
  // on the day before.
  const Case cases[] = {
      {"UTC0", 0, "1970-1-1 0:0:0.0 0 UTC"},
      {"CET-1CEST,M3.5.0,M10.5.0/3", 1'700'000'000'123'456'789, "2023-11-14 23:13:20.123456789 3600 CET"},
      {"CET-1CEST,M3.5.0,M10.5.0/3", 1'690'000'000'000'000'000, "2023-7-22 6:26:40.0 7200 CEST"},
      {"XST+3:30", -1, "1969-12-31 20:29:59.999999999 -12600 XST"},
  };
  const char* old = getenv("TZ");
  // Copied because a later setenv may invalidate the text that getenv points to.
  std::string saved = old ? old : "";
  for (const auto& c : cases) {
    setenv("TZ", c.tz, 1);
    // Needed where the clock's tick is coarser than a nanosecond, as the conversion is then not
    // implicit.
    auto t = system_clock::time_point(duration_cast<system_clock::duration>(nanoseconds(c.unixNs)));
    EXPECT_EQ(describe(localTime(t)), c.want) << c.tz;
  }
  if (old) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
#endif
}

}  // namespace
}  // namespace logging
