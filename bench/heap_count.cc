// Counts the heap calls of the whole benchmark binary by interposing the C
// library's allocator entry points (glibc keeps its own under __libc_*), so
// that allocations made inside the C++ runtime and by malloc directly are
// seen too, not only those of operator new.
#include "heap_count.h"

#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace {

std::atomic<size_t> gCalls{0};
std::atomic<size_t> gLive{0};
std::atomic<size_t> gBase{0};
std::atomic<size_t> gPeak{0};

void* noteAlloc(void* p) {
  if (p == nullptr) return p;
  gCalls.fetch_add(1, std::memory_order_relaxed);
  size_t now = gLive.fetch_add(malloc_usable_size(p), std::memory_order_relaxed) + malloc_usable_size(p);
  size_t peak = gPeak.load(std::memory_order_relaxed);
  while (now > peak && !gPeak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
  return p;
}

void noteFree(void* p) {
  if (p != nullptr) gLive.fetch_sub(malloc_usable_size(p), std::memory_order_relaxed);
}

}  // namespace

extern "C" {

void* malloc(size_t n) { return noteAlloc(__libc_malloc(n)); }

void* calloc(size_t n, size_t size) { return noteAlloc(__libc_calloc(n, size)); }

void* realloc(void* p, size_t n) {
  noteFree(p);
  void* q = __libc_realloc(p, n);
  if (q == nullptr && n != 0 && p != nullptr) {
    // The old block stays live when realloc fails.
    gLive.fetch_add(malloc_usable_size(p), std::memory_order_relaxed);
    return q;
  }
  return noteAlloc(q);
}

void* memalign(size_t align, size_t n) { return noteAlloc(__libc_memalign(align, n)); }

void* aligned_alloc(size_t align, size_t n) { return noteAlloc(__libc_memalign(align, n)); }

int posix_memalign(void** out, size_t align, size_t n) {
  void* p = __libc_memalign(align, n);
  if (p == nullptr) return ENOMEM;
  *out = noteAlloc(p);
  return 0;
}

void free(void* p) {
  noteFree(p);
  __libc_free(p);
}

}  // extern "C"

namespace bench {

void resetHeapStats() {
  gCalls = 0;
  gBase = gLive.load();
  gPeak = gBase.load();
}

HeapStats heapStats() { return HeapStats{gCalls.load(), gPeak.load() - gBase.load()}; }

}  // namespace bench
