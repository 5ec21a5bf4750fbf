#include "c2/parallel.h"

#include <algorithm>
#include <atomic>
#include <system_error>

namespace c2 {

namespace {

// Threads started by Helpers that are running now, across the process.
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

Helpers::Helpers(unsigned wanted, std::function<void(unsigned t)> work) : work_(std::move(work)) {
  if (wanted == 0) return;
  const unsigned granted = takeThreads(wanted);
  threads_.reserve(granted);
  for (unsigned t = 1; t <= granted; ++t) {
    try {
      threads_.emplace_back([this, t] {
        {
          std::lock_guard lock(mutex_);
          ++running_;
        }
        begun_.notify_one();
        work_(t);
        --started;  // free for other work at once, not only when joined
      });
    } catch (const std::system_error&) {
      break;  // no thread to be had: the caller takes the rest
    }
  }
  started -= granted - count();
  // A new thread may be queued behind this one on its core until this one's
  // time slice ends (milliseconds); waiting here for each to begin lets it
  // run at once, and this one then wakes on whichever core is free.
  std::unique_lock lock(mutex_);
  begun_.wait(lock, [&] { return running_ == count(); });
}

Helpers::~Helpers() {
  for (auto& thread : threads_) thread.join();
}

void runInParallel(unsigned wanted, const std::function<void(unsigned t)>& work) {
  if (wanted == 0) return;
  Helpers helpers(wanted - 1, std::cref(work));
  work(0);
  for (unsigned t = helpers.count() + 1; t < wanted; ++t) work(t);
}

}  // namespace c2
