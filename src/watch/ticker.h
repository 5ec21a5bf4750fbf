#pragma once

#include <chrono>
#include <functional>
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

// Falls due one period after it starts and then at fixed intervals. At most
// one tick waits to be taken; ticks that fall due meanwhile are dropped, so
// a slow receiver never finds a backlog.
class Ticker {
 public:
  // `period` must be positive.
  Ticker(Hub& hub, std::chrono::nanoseconds period, TickClock clock);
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
  std::optional<TickStamp> pending_;
  bool stopped_ = false;
  std::thread thread_;
};

}  // namespace watch
