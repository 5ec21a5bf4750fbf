#include "platform/memory.h"

namespace platform {

// The Windows heap commits memory itself; nothing to prepare.
void alignHeapGrowth() {}

void reserveHeap(size_t) {}

bool heapReservable() { return false; }

}  // namespace platform
