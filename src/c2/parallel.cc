#include "c2/parallel.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace c2 {

namespace {

// Threads started by runInParallel that are running now, across the process.
std::atomic<unsigned> started{0};

// Takes up to `wanted` threads from the budget; returns how many it got.
unsigned takeThreads(unsigned wanted) {
  const unsigned budget = cores() - 1;  // the first caller's own thread counts too
  unsigned now = started.load();
  for (;;) {
    const unsigned free = now < budget ? budget - now : 0;
    const unsigned take = wanted < free ? wanted : free;
    if (take == 0) return 0;
    if (started.compare_exchange_weak(now, now + take)) return take;
  }
}

}  // namespace

unsigned cores() {
  // Asking reads a system file on some systems: once is enough.
  static const unsigned count = std::max(1u, std::thread::hardware_concurrency());
  return count;
}

void runInParallel(unsigned wanted, const std::function<void(unsigned t)>& work) {
  if (wanted == 0) return;
  const unsigned granted = takeThreads(wanted - 1);
  std::vector<std::thread> helpers;
  helpers.reserve(granted);
  unsigned t = 1;
  for (; t <= granted; ++t) {
    try {
      helpers.emplace_back([&work, t] {
        work(t);
        --started;  // free for other work at once, not only when joined
      });
    } catch (const std::system_error&) {
      break;  // no thread to be had: this one takes the rest
    }
  }
  started -= granted - static_cast<unsigned>(helpers.size());
  work(0);
  for (; t < wanted; ++t) work(t);
  for (auto& h : helpers) h.join();
}

}  // namespace c2
