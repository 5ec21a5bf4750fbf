#pragma once

#include <cstddef>

namespace platform {

// Readies the calling thread's allocator for about `bytes` of new
// allocations: the heap grows once and its pages are mapped in one step,
// instead of one fault per page when each is first touched. Where a page
// fault is costly (as in many virtual machines), building a large structure
// gets markedly cheaper. Memory reserved this way stays with the process for
// later use; at most 128 MiB is readied. Only a hint: without such control
// it does nothing.
void reserveHeap(size_t bytes);

// Moves where the heap grows next to a large page's boundary, so that what
// reserveHeap readies there can lie in large pages from its first byte.
// Only while the process runs a single thread, before any reserveHeap.
void alignHeapGrowth();

// Whether reserveHeap steers the allocator in this build (not under a
// sanitizer's allocator, nor where the C library offers no control).
bool heapReservable();

}  // namespace platform
