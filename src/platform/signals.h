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

// Wakes a waitTermination call with 0, for an orderly shut-down; a cancel
// made before the call is kept for it.
void cancelTerminationWait();

// How many waitTermination calls are waiting now, so that a test can wake
// a wait that has surely begun instead of guessing with a sleep.
int terminationWaiters();

}  // namespace platform
