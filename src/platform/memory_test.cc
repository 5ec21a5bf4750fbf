#include "platform/memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <thread>

namespace platform {
namespace {

TEST(ReserveHeap, WhatFollowsTakesTheReadiedRoomInOneRun) {
  if (!heapReservable()) GTEST_SKIP() << "this build does not steer the allocator";
  // On a thread of its own, whose heap starts empty: the room readied is
  // taken by the next blocks in order, and a block a little larger than
  // what is left of it starts where the one before ends, the heap growing
  // on from there rather than somewhere beyond the readied room.
  constexpr size_t kReadied = size_t{8} << 20;
  uintptr_t first = 0, second = 0;
  std::thread([&] {
    reserveHeap(kReadied);
    void* a = std::malloc(kReadied / 2);
    void* b = std::malloc(kReadied / 2 + kReadied / 64);
    first = reinterpret_cast<uintptr_t>(a);
    second = reinterpret_cast<uintptr_t>(b);
    std::free(b);
    std::free(a);
  }).join();
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, 0u);
  EXPECT_GT(second, first);
  EXPECT_LT(second - first, kReadied / 2 + 4096);
}

}  // namespace
}  // namespace platform
