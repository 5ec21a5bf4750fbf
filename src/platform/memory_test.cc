#include "platform/memory.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>

#include <memory>
#include <vector>

namespace platform {
namespace {

// Whether the kernel maps pages ahead on request (Linux 5.14 and later).
bool kernelMapsAhead() {
  void* p = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return false;
  const bool ok = madvise(p, 4096, 23 /* MADV_POPULATE_WRITE */) == 0;
  munmap(p, 4096);
  return ok;
}

long minorFaults() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_minflt;
}

TEST(ReserveHeap, LaterSmallAllocationsFindTheirPagesMapped) {
  if (!heapReservable()) GTEST_SKIP() << "the allocator takes no such hint in this build";
  if (!kernelMapsAhead()) GTEST_SKIP() << "the kernel does not map pages ahead";
  constexpr size_t kBytes = size_t{8} << 20;
  constexpr size_t kBlock = 256;
  reserveHeap(2 * kBytes);
  std::vector<std::unique_ptr<char[]>> blocks;
  blocks.reserve(kBytes / kBlock);
  const long before = minorFaults();
  for (size_t i = 0; i < kBytes / kBlock; ++i) {
    blocks.emplace_back(new char[kBlock]);
    blocks.back()[0] = 1;
    blocks.back()[kBlock - 1] = 1;
  }
  const long faults = minorFaults() - before;
  // Without the reservation each of the 2048 pages is mapped on first touch.
  EXPECT_LT(faults, 100);
}

}  // namespace
}  // namespace platform
