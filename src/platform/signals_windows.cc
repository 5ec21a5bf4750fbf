#include <condition_variable>
#include <mutex>

#include "platform/signals.h"
#include "platform/winapi.h"

namespace platform {

namespace {

// The console runs its handler on a thread of its own, so plain locking is
// allowed there (unlike in a POSIX signal handler).
std::mutex gMu;
std::condition_variable gCv;
bool gNotified = false;
int gPending = 0;  // one queued request at most
bool gCancelled = false;
int gWaiters = 0;

BOOL WINAPI onConsoleEvent(DWORD event) {
  int sig = 0;
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT: sig = kSignalInterrupt; break;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: sig = kSignalTerminate; break;
    default: return FALSE;
  }
  {
    std::lock_guard<std::mutex> lock(gMu);
    if (gPending == 0) gPending = sig;
  }
  gCv.notify_all();
  if (sig == kSignalTerminate) {
    // The system ends the process as soon as this handler returns from
    // these events; waiting here gives the waiting task its time to end
    // the process itself (the system still cuts it off after a few seconds).
    Sleep(INFINITE);
  }
  return TRUE;
}

}  // namespace

base::Status notifyTermination() {
  std::lock_guard<std::mutex> lock(gMu);
  if (gNotified) return base::Status::Ok();
  if (!SetConsoleCtrlHandler(onConsoleEvent, TRUE))
    return base::Fail(base::systemError("setconsolectrlhandler", "console", win::lastError()));
  gNotified = true;
  return base::Status::Ok();
}

int waitTermination() {
  std::unique_lock<std::mutex> lock(gMu);
  if (!gNotified) return 0;
  // Counted under the lock that the wait gives up, so a test that reads the
  // count under that lock knows the waiter is inside the wait.
  ++gWaiters;
  gCv.wait(lock, [] { return gPending != 0 || gCancelled; });
  --gWaiters;
  if (gCancelled) {
    gCancelled = false;
    return 0;
  }
  const int sig = gPending;
  gPending = 0;
  return sig;
}

void cancelTerminationWait() {
  {
    std::lock_guard<std::mutex> lock(gMu);
    if (!gNotified) return;
    gCancelled = true;
  }
  gCv.notify_all();
}

int terminationWaiters() {
  std::lock_guard<std::mutex> lock(gMu);
  return gWaiters;
}

}  // namespace platform
