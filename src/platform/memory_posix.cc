#include "platform/memory.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <mutex>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TW_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TW_ASAN 1
#endif

// The sanitizers bring allocators of their own, which this does not steer.
#if defined(__GLIBC__) && !defined(TW_ASAN)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#define TW_RESERVE_HEAP 1
#endif

namespace platform {

#ifdef TW_RESERVE_HEAP
namespace {

#ifndef MADV_POPULATE_WRITE
constexpr int MADV_POPULATE_WRITE = 23;  // Linux 5.14
#endif
#ifndef MADV_COLLAPSE
constexpr int MADV_COLLAPSE = 25;  // Linux 6.1
#endif
constexpr uintptr_t kLargePage = uintptr_t{2} << 20;

uintptr_t largePageOf(uintptr_t at) { return at & ~(kLargePage - 1); }

// Maps the pages [first, end) of the heap, in large pages where the system
// offers them on request: a fraction of the faults and of the page-table
// work. Refused advice changes nothing. A large page that the allocator
// touched before any advice is made whole from the small pages already
// there: the first, when the heap begins on its boundary (a thread's heap,
// or one that alignHeapGrowth moved) and holds little else yet, and the
// last when `lastTouched`. False when the system cannot map pages ahead.
bool mapRoom(uintptr_t first, uintptr_t end, bool lastTouched) {
  const uintptr_t region = largePageOf(first);
  unsigned char mapped[kLargePage / 8 / 4096];
  const bool wholeFirst = first != region && first - region <= sizeof mapped * 4096 && region + kLargePage <= end &&
                          mincore(reinterpret_cast<void*>(region), first - region, mapped) == 0;
  const uintptr_t from = wholeFirst ? region : first;
  (void)madvise(reinterpret_cast<void*>(from), end - from, MADV_HUGEPAGE);
  if (wholeFirst) (void)madvise(reinterpret_cast<void*>(region), kLargePage, MADV_COLLAPSE);
  if (lastTouched && end - kLargePage > region)
    (void)madvise(reinterpret_cast<void*>(end - kLargePage), kLargePage, MADV_COLLAPSE);
  // An older kernel refuses the advice; the pages are then mapped on use.
  return madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE) == 0;
}

}  // namespace
#endif

void alignHeapGrowth() {
#ifdef TW_RESERVE_HEAP
  // The allocator takes a break moved by someone else as the start of its
  // next stretch, so the room skipped here is only address space.
  const uintptr_t now = reinterpret_cast<uintptr_t>(sbrk(0));
  const uintptr_t aligned = (now + kLargePage - 1) & ~(kLargePage - 1);
  if (now != static_cast<uintptr_t>(-1) && aligned != now) (void)sbrk(static_cast<intptr_t>(aligned - now));
#endif
}

void reserveHeap(size_t bytes) {
#ifdef TW_RESERVE_HEAP
  // Blocks up to this size come from the heap rather than a mapping of
  // their own, and free memory at the heap's top is not handed back, so
  // what is mapped here is what the following allocations use.
  constexpr size_t kLargest = size_t{32} << 20;
  constexpr size_t kMost = 4 * kLargest;
  static std::once_flag tuned;
  std::call_once(tuned, [] {
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargest));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(kMost));
  });
  if (bytes < 4096) return;
  bytes = std::min(bytes, kMost);
  // In pieces the heap can serve; all are held until the last is mapped.
  // Their list is kept off the heap: made there, it could sit above them,
  // and the pieces, once freed, would not join the free top of the heap
  // that the following allocations come from.
  constexpr size_t kPiece = kLargest - 8192;
  std::array<void*, kMost / kPiece + 1> blocks{};
  size_t held = 0;
  for (size_t left = bytes; left >= 4096 && held < blocks.size();) {
    const size_t piece = std::min(left, kPiece);
    void* block = std::malloc(piece);
    if (block == nullptr) break;
    blocks[held++] = block;
    left -= piece;
    const uintptr_t first = (reinterpret_cast<uintptr_t>(block) + 4095) & ~uintptr_t{4095};
    uintptr_t end = (reinterpret_cast<uintptr_t>(block) + piece) & ~uintptr_t{4095};
    if (end <= first) continue;
    // The last piece runs on to a large page's boundary with a block taken
    // right after it (the allocator has already touched the page it ends
    // in), so that its last large page can be made whole too.
    const uintptr_t after = reinterpret_cast<uintptr_t>(block) + piece;
    const uintptr_t boundary = largePageOf(after + kLargePage - 1);
    bool ranOn = false;
    if (left < 4096 && boundary > after + 4096 && held < blocks.size()) {
      if (void* pad = std::malloc(boundary - after - 64)) {
        blocks[held++] = pad;
        const uintptr_t at = reinterpret_cast<uintptr_t>(pad);
        ranOn = at >= after && at < after + 64;
        if (ranOn) end = boundary;
      }
    }
    if (!mapRoom(first, end, ranOn)) break;
  }
  for (size_t i = 0; i < held; ++i) std::free(blocks[i]);
#else
  (void)bytes;
#endif
}

bool heapReservable() {
#ifdef TW_RESERVE_HEAP
  return true;
#else
  return false;
#endif
}

}  // namespace platform
