#pragma once

#include <cstddef>

namespace testsupport {

// For a test executable that links tw_heap_peak, which replaces operator new
// and delete to count what they hand out: the bytes live now, and the most
// bytes live at once since the last resetHeapPeak().
size_t heapLive();
size_t heapPeak();
void resetHeapPeak();

// Whether operator new is counted in this executable: a block of 1 MiB,
// made and dropped, shows in the peak.
bool heapCounted();

}  // namespace testsupport
