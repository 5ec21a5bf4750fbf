#include "watch/ticker.h"

#include <gtest/gtest.h>

#include <memory>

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

using std::chrono::milliseconds;

// Time that moves only when the test moves it. The ticker reads and waits on
// it under the hub's lock; the test changes it under the same lock.
class ManualTimer final : public TickTimer {
 public:
  explicit ManualTimer(Hub& hub) : hub_(hub) {}

  std::chrono::nanoseconds now() override { return now_; }
  bool waitUntil(Hub& hub, std::unique_lock<std::mutex>& lk, std::chrono::nanoseconds deadline,
                 const std::function<bool()>& stopped) override {
    ++waits_;
    hub.wakeAll();
    hub.wait(lk, [&] { return stopped() || now_ >= deadline; });
    return stopped();
  }

  // Moves the time on and returns once the ticker has dealt with it and
  // waits again (or, when `settles` is false, at once: nothing is due).
  void advance(std::unique_lock<std::mutex>& lk, std::chrono::nanoseconds d, bool settles = true) {
    const int before = waits_;
    now_ += d;
    hub_.wakeAll();
    if (settles) hub_.wait(lk, [&] { return waits_ > before; });
  }
  // Returns once the ticker waits for its first due time.
  void started(std::unique_lock<std::mutex>& lk) {
    hub_.wait(lk, [&] { return waits_ > 0; });
  }

 private:
  Hub& hub_;
  std::chrono::nanoseconds now_{1'000'000'000};
  int waits_ = 0;
};

struct Rig {
  Hub hub;
  ManualTimer timer{hub};
  int stamps = 0;
  // Each tick is stamped with the time it was noticed.
  std::unique_ptr<Ticker> ticker = std::make_unique<Ticker>(
      hub, milliseconds(10),
      [this] {
        ++stamps;
        TickStamp t;
        t.monoNs = timer.now().count() - 1'000'000'000;
        return t;
      },
      timer);

  // The pending tick's stamp in milliseconds since the start, or -1.
  int64_t take() {
    if (!ticker->readyLocked()) return -1;
    return ticker->takeLocked().monoNs / 1'000'000;
  }
};

// Ticks fall due at whole periods from the start, whenever the receiver
// takes them; a period that passed unseen is skipped, not made up later.
TEST(Ticker, FallsDueAtAFixedRhythm) {
  Rig r;
  auto lk = r.hub.lock();
  r.timer.started(lk);
  r.timer.advance(lk, milliseconds(9), false);
  EXPECT_EQ(r.take(), -1);
  r.timer.advance(lk, milliseconds(1));
  EXPECT_EQ(r.take(), 10);
  r.timer.advance(lk, milliseconds(13));  // late: noticed at 23, next due 30
  EXPECT_EQ(r.take(), 23);
  r.timer.advance(lk, milliseconds(6), false);
  EXPECT_EQ(r.take(), -1);
  r.timer.advance(lk, milliseconds(1));
  EXPECT_EQ(r.take(), 30);
  r.timer.advance(lk, milliseconds(35));  // three periods in one step: one tick
  EXPECT_EQ(r.take(), 65);
  EXPECT_EQ(r.take(), -1);
  r.timer.advance(lk, milliseconds(5));  // due at 70
  EXPECT_EQ(r.take(), 70);
  EXPECT_EQ(r.stamps, 5);
}

// A receiver that takes nothing for many periods finds one tick, not a
// backlog: the ticks that fell due while one waited were dropped.
TEST(Ticker, KeepsAtMostOnePendingTick) {
  Rig r;
  auto lk = r.hub.lock();
  r.timer.started(lk);
  for (int i = 0; i < 30; ++i) r.timer.advance(lk, milliseconds(10));
  EXPECT_EQ(r.take(), 10);  // the one kept is the oldest; later ones were never made
  EXPECT_EQ(r.take(), -1);
  EXPECT_EQ(r.stamps, 1);
  r.timer.advance(lk, milliseconds(10));
  EXPECT_EQ(r.take(), 310);
}

TEST(Ticker, StopsFallingDueAfterStop) {
  Rig r;
  {
    auto lk = r.hub.lock();
    r.timer.started(lk);
  }
  r.ticker->stop();
  {
    auto lk = r.hub.lock();
    r.timer.advance(lk, milliseconds(100), false);
  }
  r.ticker.reset();  // joins the ticker's task: all it would do is done
  EXPECT_EQ(r.stamps, 0);
}

}  // namespace
}  // namespace watch
