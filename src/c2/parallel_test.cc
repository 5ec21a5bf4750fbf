#include "c2/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <utility>
#include <thread>
#include <vector>

namespace c2 {
namespace {

// Counts the threads in work at once, the highest count, and every call.
struct Census {
  std::atomic<unsigned> now{0};
  std::atomic<unsigned> most{0};
  std::mutex mutex;
  std::multiset<std::pair<unsigned, unsigned>> calls;  // (outer t, inner t)

  void enter(unsigned outer, unsigned inner) {
    const unsigned n = ++now;
    unsigned seen = most.load();
    while (n > seen && !most.compare_exchange_weak(seen, n)) {
    }
    std::lock_guard<std::mutex> lock(mutex);
    calls.emplace(outer, inner);
  }
  void leave() { --now; }
};

TEST(RunInParallel, EveryCallOnceAndNestedWorkNeverHoldsMoreThreadsThanCores) {
  Census census;
  const unsigned outer = cores() + 3, inner = cores() + 2;
  const std::thread::id caller = std::this_thread::get_id();
  runInParallel(outer, [&](unsigned o) {
    if (o == 0) {
      EXPECT_EQ(std::this_thread::get_id(), caller);
    }
    runInParallel(inner, [&](unsigned i) {
      census.enter(o, i);
      // Long enough that the threads of one call overlap those of another.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      census.leave();
    });
  });
  std::multiset<std::pair<unsigned, unsigned>> expected;
  for (unsigned o = 0; o < outer; ++o)
    for (unsigned i = 0; i < inner; ++i) expected.emplace(o, i);
  EXPECT_EQ(census.calls, expected);
  EXPECT_LE(census.most.load(), cores());
}

TEST(RunInParallel, WorkWithoutAThreadRunsOnTheCallerInOrderAfterTheFirst) {
  // The outer call's threads are taken before its work(0) runs and are held
  // until the nested call is done, so the nested call gets none.
  std::atomic<bool> nestedDone{false};
  std::vector<unsigned> order;
  std::vector<std::thread::id> threads;
  runInParallel(cores(), [&](unsigned o) {
    if (o != 0) {
      while (!nestedDone) std::this_thread::yield();
      return;
    }
    runInParallel(4, [&](unsigned i) {
      order.push_back(i);
      threads.push_back(std::this_thread::get_id());
    });
    nestedDone = true;
  });
  EXPECT_EQ(order, (std::vector<unsigned>{0, 1, 2, 3}));
  EXPECT_EQ(threads, std::vector<std::thread::id>(4, std::this_thread::get_id()));
  runInParallel(0, [](unsigned) { ADD_FAILURE() << "no call is wanted"; });
}

}  // namespace
}  // namespace c2
