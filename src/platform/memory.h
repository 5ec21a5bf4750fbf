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

// Whether reserveHeap steers the allocator in this build (not under a
// sanitizer's allocator, nor where the C library offers no control).
bool heapReservable();

}  // namespace platform
