#pragma once

#include "base/result.h"

// Requests to end the process from outside: the interrupt signal and signal
// 15 (termination). On Windows, Ctrl+C and Ctrl+Break arrive as the
// interrupt, and closing the console, log-off and shut-down as signal 15.
namespace platform {

inline constexpr int kSignalInterrupt = 2;
inline constexpr int kSignalTerminate = 15;

// From this call on, such a request no longer ends the process by the
// system's default; it is queued instead (one pending request is kept,
// further ones are dropped) for waitTermination to take.
base::Status notifyTermination();

// Blocks until a request is queued and returns its signal number
// (kSignalInterrupt or kSignalTerminate), or 0 after cancelTerminationWait.
// Call notifyTermination first.
int waitTermination();

// Wakes a waitTermination call with 0, for an orderly shut-down in tests.
void cancelTerminationWait();

}  // namespace platform
