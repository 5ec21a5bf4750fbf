#include "platform/memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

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

#ifndef _WIN32
TEST(AlignHeapGrowth, TheHeapGrowsOnFromALargePageBoundaryAndKeepsWhatItHeld) {
  if (!heapReservable()) GTEST_SKIP() << "this build does not steer the allocator";
  auto text = [](size_t i, size_t size) { return std::string(size, static_cast<char>('a' + i % 26)); };
  std::vector<std::string> before;
  for (size_t i = 0; i < 1000; ++i) before.push_back(text(i, 100));
  alignHeapGrowth();
  const uintptr_t moved = reinterpret_cast<uintptr_t>(sbrk(0));
  EXPECT_EQ(moved % (uintptr_t{2} << 20), 0u);
  // Blocks until one lies past the break: the room free below it (at most
  // what the allocator keeps untrimmed) runs out on the way.
  std::vector<std::string> after;
  uintptr_t highest = 0;
  for (size_t i = 0; i < 50000 && highest < moved; ++i) {
    after.push_back(text(i, 4000));
    highest = std::max(highest, reinterpret_cast<uintptr_t>(after.back().data()));
  }
  EXPECT_GE(highest, moved);
  for (size_t i = 0; i < before.size(); ++i) ASSERT_EQ(before[i], text(i, 100)) << i;
  for (size_t i = 0; i < after.size(); ++i) ASSERT_EQ(after[i], text(i, 4000)) << i;
}
#endif

}  // namespace
}  // namespace platform
