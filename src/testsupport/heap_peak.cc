#include "testsupport/heap_peak.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<size_t> gLive{0};
std::atomic<size_t> gPeak{0};

// Each block carries its size in front of it, so no system call is needed
// to know what a delete gives back.
constexpr size_t kHeader = alignof(std::max_align_t);

}  // namespace

// The replaced operator new takes its memory from malloc, a header's
// width before the pointer it hands out; the compiler cannot see that pair.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#pragma GCC diagnostic ignored "-Warray-bounds"
#endif
void* operator new(size_t n) {
  auto* p = static_cast<unsigned char*>(std::malloc(n + kHeader));
  if (p == nullptr) throw std::bad_alloc();
  *reinterpret_cast<size_t*>(p) = n;
  const size_t live = gLive += n;
  size_t peak = gPeak.load();
  while (live > peak && !gPeak.compare_exchange_weak(peak, live)) {
  }
  return p + kHeader;
}
void operator delete(void* q) noexcept {
  if (q == nullptr) return;
  unsigned char* p = static_cast<unsigned char*>(q) - kHeader;
  gLive -= *reinterpret_cast<size_t*>(p);
  std::free(p);
}
void operator delete(void* q, size_t) noexcept { operator delete(q); }

namespace testsupport {

size_t heapLive() { return gLive; }
size_t heapPeak() { return gPeak; }
void resetHeapPeak() { gPeak = gLive.load(); }

bool heapCounted() {
  resetHeapPeak();
  const size_t before = heapLive();
  // Called as functions: a compiler may leave out a new-expression's pair.
  ::operator delete(::operator new (size_t{1} << 20));
  return heapPeak() >= before + (size_t{1} << 20);
}

}  // namespace testsupport
