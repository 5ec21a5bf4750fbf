#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/clock.h"
#include "watch/handoff.h"

namespace watch {

// When a tick fell due: the local wall time and the monotonic reading.
struct TickStamp {
  platform::LocalTime local;
  int64_t monoNs = 0;
};

using TickClock = std::function<TickStamp()>;

// The machine's clocks, read now.
TickStamp nowStamp();

// "Tick at" and the stamp, as in
// "Tick at2024-05-01 14:03:07.5 +0200 CEST m=+60.000000123".
std::string tickText(const TickStamp& t);

// What a ticker reads the time from and waits with, so that tests can move
// time by hand instead of sleeping.
class TickTimer {
 public:
  virtual ~TickTimer() = default;
  // A monotonic reading; only differences between readings count.
  virtual std::chrono::nanoseconds now() = 0;
  // With `lk`, the hub's lock, held: waits until now() has reached
  // `deadline` or `stopped()` holds, and returns stopped().
  virtual bool waitUntil(Hub& hub, std::unique_lock<std::mutex>& lk, std::chrono::nanoseconds deadline,
                         const std::function<bool()>& stopped) = 0;
};

// The machine's steady clock, waiting on the hub's wake-up.
TickTimer& steadyTimer();

// Falls due one period after it starts and then at fixed intervals. At most
// one tick waits to be taken; ticks that fall due meanwhile are dropped, so
// a slow receiver never finds a backlog.
class Ticker {
 public:
  // `period` must be positive. `clock` stamps each tick; `timer` says when
  // one falls due.
  Ticker(Hub& hub, std::chrono::nanoseconds period, TickClock clock, TickTimer& timer = steadyTimer());
  ~Ticker();
  Ticker(const Ticker&) = delete;
  Ticker& operator=(const Ticker&) = delete;

  // Receiver side; the caller holds the hub's lock.
  bool readyLocked() const { return pending_.has_value(); }
  TickStamp takeLocked();

  // Stops the ticker's task; no tick falls due afterwards.
  void stop();

 private:
  void run();

  Hub& hub_;
  const std::chrono::nanoseconds period_;
  TickClock clock_;
  TickTimer& timer_;
  std::optional<TickStamp> pending_;
  bool stopped_ = false;
  std::thread thread_;
};

}  // namespace watch
