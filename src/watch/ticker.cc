#include "watch/ticker.h"

#include <cstdio>
#include <cstdlib>

namespace watch {

TickStamp nowStamp() {
  TickStamp t;
  t.monoNs = platform::monotonicNs();
  t.local = platform::localTime(platform::wallNowNs());
  return t;
}

std::string tickText(const TickStamp& t) {
  const auto& l = t.local;
  char buf[96];
  std::snprintf(buf, sizeof buf, "Tick at%04d-%02d-%02d %02d:%02d:%02d", l.year, l.month, l.day, l.hour, l.minute,
                l.second);
  std::string out = buf;
  if (l.nanos > 0) {
    std::snprintf(buf, sizeof buf, ".%09lld", static_cast<long long>(l.nanos));
    std::string frac = buf;
    while (frac.back() == '0') frac.pop_back();
    out += frac;
  }
  const char sign = l.offsetSeconds < 0 ? '-' : '+';
  const int off = std::abs(l.offsetSeconds) / 60;
  std::snprintf(buf, sizeof buf, " %c%02d%02d ", sign, off / 60, off % 60);
  out += buf;
  if (!l.zone.empty()) {
    out += l.zone;
  } else {
    // No abbreviation known for the zone: name it by its offset.
    std::snprintf(buf, sizeof buf, "%c%02d", sign, off / 60);
    out += buf;
    if (off % 60 != 0) {
      std::snprintf(buf, sizeof buf, "%02d", off % 60);
      out += buf;
    }
  }
  std::snprintf(buf, sizeof buf, " m=+%lld.%09lld", static_cast<long long>(t.monoNs / 1000000000),
                static_cast<long long>(t.monoNs % 1000000000));
  out += buf;
  return out;
}

namespace {

class SteadyTimer final : public TickTimer {
 public:
  std::chrono::nanoseconds now() override { return std::chrono::steady_clock::now().time_since_epoch(); }
  bool waitUntil(Hub& hub, std::unique_lock<std::mutex>& lk, std::chrono::nanoseconds deadline,
                 const std::function<bool()>& stopped) override {
    return hub.waitFor(lk, deadline - now(), stopped);
  }
};

}  // namespace

TickTimer& steadyTimer() {
  static SteadyTimer timer;
  return timer;
}

Ticker::Ticker(Hub& hub, std::chrono::nanoseconds period, TickClock clock, TickTimer& timer)
    : hub_(hub), period_(period), clock_(std::move(clock)), timer_(timer), thread_([this] { run(); }) {}

Ticker::~Ticker() {
  stop();
  if (thread_.joinable()) thread_.join();
}

TickStamp Ticker::takeLocked() {
  TickStamp t = std::move(*pending_);
  pending_.reset();
  return t;
}

void Ticker::stop() {
  auto lk = hub_.lock();
  stopped_ = true;
  hub_.wakeAll();
}

void Ticker::run() {
  auto lk = hub_.lock();
  auto due = timer_.now();
  const std::function<bool()> stopped = [this] { return stopped_; };
  for (;;) {
    // Wait out the rest of this period, measured from the previous due time
    // so the ticks keep a fixed rhythm whatever the receiver does.
    if (timer_.waitUntil(hub_, lk, due + period_, stopped)) return;
    auto late = timer_.now() - due;
    // Skip the due times that a stall (of this task or the machine) missed.
    due += period_ * (late / period_);
    if (!pending_) {
      pending_ = clock_();
      hub_.wakeAll();
    }
  }
}

}  // namespace watch
