#pragma once

#include <functional>

namespace c2 {

// The machine's cores (asked once; at least 1).
unsigned cores();

// Calls work(t) once for every t in [0, wanted), returning when all calls are
// done. Calls run side by side on further threads as far as a budget shared by
// the whole process allows: all parallel work, nested or not, holds at most
// cores() - 1 threads beside the threads that call this. Work
// that gets no thread of its own runs on the calling thread, after work(0),
// in order; so work(0) always runs on the calling thread, first.
void runInParallel(unsigned wanted, const std::function<void(unsigned t)>& work);

}  // namespace c2
