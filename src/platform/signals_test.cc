// The queue of interrupt and termination requests, on every platform.
#include "platform/signals.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

namespace platform {
namespace {

// Whether a waitTermination call has begun waiting, looked at until a
// generous bound that only keeps a broken queue from hanging the test.
bool waiterHasBegun() {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (terminationWaiters() == 0) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

TEST(Signals, CancelWakesAWaiterThatHasBegunWithZero) {
  ASSERT_TRUE(notifyTermination().ok());
  int got = -1;
  std::thread waiter([&got] { got = waitTermination(); });
  const bool begun = waiterHasBegun();
  cancelTerminationWait();
  waiter.join();
  EXPECT_TRUE(begun);
  EXPECT_EQ(got, 0);
  EXPECT_EQ(terminationWaiters(), 0);
}

TEST(Signals, ACancelBeforeTheWaitIsKeptForIt) {
  ASSERT_TRUE(notifyTermination().ok());
  cancelTerminationWait();
  EXPECT_EQ(waitTermination(), 0);
}

#ifndef _WIN32
// On Windows the requests come from the console (windows_test.cc).
TEST(Signals, InterruptAndTerminationAreQueuedNotFatal) {
  ASSERT_TRUE(notifyTermination().ok());
  ASSERT_EQ(std::raise(SIGINT), 0);
  EXPECT_EQ(waitTermination(), kSignalInterrupt);
  ASSERT_EQ(std::raise(SIGTERM), 0);
  EXPECT_EQ(waitTermination(), kSignalTerminate);
}
#endif

}  // namespace
}  // namespace platform
