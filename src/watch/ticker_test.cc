#include "watch/ticker.h"

#include <gtest/gtest.h>

#include <thread>

namespace watch {
namespace {

TEST(TickText, LocalTimeWithoutSpaceThenZoneAndMonotonicReading) {
  struct Case {
    TickStamp t;
    std::string want;
  };
  const Case cases[] = {
      {{{2024, 5, 1, 14, 3, 7, 500000000, 7200, "CEST"}, 60000000123},
       "Tick at2024-05-01 14:03:07.5 +0200 CEST m=+60.000000123"},
      {{{2024, 12, 31, 23, 59, 59, 0, 0, "UTC"}, 0}, "Tick at2024-12-31 23:59:59 +0000 UTC m=+0.000000000"},
      {{{2025, 1, 2, 3, 4, 5, 123456789, -18000, "EST"}, 3723000000000},
       "Tick at2025-01-02 03:04:05.123456789 -0500 EST m=+3723.000000000"},
      {{{2025, 1, 2, 3, 4, 5, 100, 19800, "IST"}, 1}, "Tick at2025-01-02 03:04:05.0000001 +0530 IST m=+0.000000001"},
      {{{2025, 1, 2, 3, 4, 5, 0, -34200, ""}, 5}, "Tick at2025-01-02 03:04:05 -0930 -0930 m=+0.000000005"},
      {{{2025, 1, 2, 3, 4, 5, 0, 10800, ""}, 5}, "Tick at2025-01-02 03:04:05 +0300 +03 m=+0.000000005"},
  };
  for (const auto& c : cases) EXPECT_EQ(tickText(c.t), c.want);
}

// A receiver that takes nothing for many periods finds one tick, not a
// backlog: the ticks that fell due while one waited were dropped.
TEST(Ticker, KeepsAtMostOnePendingTick) {
  Hub hub;
  int stamps = 0;
  Ticker ticker(hub, std::chrono::milliseconds(1), [&] {
    TickStamp t;
    t.monoNs = ++stamps;
    return t;
  });
  {
    auto lk = hub.lock();
    hub.wait(lk, [&] { return ticker.readyLocked(); });
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  auto lk = hub.lock();
  int taken = 0;
  int64_t first = 0;
  while (ticker.readyLocked()) {
    first = ticker.takeLocked().monoNs;
    ++taken;
  }
  EXPECT_EQ(taken, 1);
  EXPECT_EQ(first, 1);  // the one kept is the oldest; later ones were never made
  EXPECT_EQ(stamps, 1);
}

TEST(Ticker, StopsFallingDueAfterStop) {
  Hub hub;
  Ticker ticker(hub, std::chrono::milliseconds(1), nowStamp);
  ticker.stop();
  {
    auto lk = hub.lock();
    if (ticker.readyLocked()) (void)ticker.takeLocked();  // one may have fallen due before stop
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  auto lk = hub.lock();
  EXPECT_FALSE(ticker.readyLocked());
}

}  // namespace
}  // namespace watch
