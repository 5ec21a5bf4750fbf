#pragma once

#include <cstddef>

namespace bench {

// What the benchmark binary's heap did since the last reset: every call of
// malloc, calloc, realloc, the aligned forms and operator new is counted,
// and the most bytes live at once above the level at the reset.
struct HeapStats {
  size_t allocations = 0;
  size_t peakBytes = 0;
};

void resetHeapStats();
HeapStats heapStats();

}  // namespace bench
