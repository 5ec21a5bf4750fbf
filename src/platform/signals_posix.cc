#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>

#include "platform/signals.h"

namespace platform {

namespace {

// The self-pipe: the handler may only make async-signal-safe calls, so it
// writes the signal number as one byte and the waiting task reads it.
int gPipe[2] = {-1, -1};
std::once_flag gPipeOnce;
std::atomic<bool> gPending{false};
std::error_code gPipeError;
std::atomic<int> gWaiters{0};

void onSignal(int sig) {
  int saved = errno;
  // Capacity one: a second request while one waits is dropped.
  if (!gPending.exchange(true)) {
    unsigned char b = static_cast<unsigned char>(sig);
    [[maybe_unused]] ssize_t n = ::write(gPipe[1], &b, 1);
  }
  errno = saved;
}

void openPipe() {
  if (::pipe(gPipe) != 0) {
    gPipeError = {errno, std::generic_category()};
    return;
  }
  for (int fd : gPipe) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  ::fcntl(gPipe[1], F_SETFL, ::fcntl(gPipe[1], F_GETFL) | O_NONBLOCK);
}

}  // namespace

base::Status notifyTermination() {
  std::call_once(gPipeOnce, openPipe);
  if (gPipeError) return base::Fail(base::systemError("pipe", "signal queue", gPipeError));
  struct sigaction sa {};
  sa.sa_handler = onSignal;
  sigemptyset(&sa.sa_mask);
  // Restart interrupted system calls so other tasks' reads are not cut short.
  sa.sa_flags = SA_RESTART;
  for (int sig : {SIGINT, SIGTERM}) {
    if (::sigaction(sig, &sa, nullptr) != 0)
      return base::Fail(
          base::systemError("sigaction", sig == SIGINT ? "SIGINT" : "SIGTERM", {errno, std::generic_category()}));
  }
  return base::Status::Ok();
}

int waitTermination() {
  if (gPipe[0] < 0) return 0;
  struct Count {
    Count() { ++gWaiters; }
    ~Count() { --gWaiters; }
  } count;
  for (;;) {
    unsigned char b = 0;
    ssize_t n = ::read(gPipe[0], &b, 1);
    if (n == 1) {
      gPending = false;
      if (b == SIGINT) return kSignalInterrupt;
      if (b == SIGTERM) return kSignalTerminate;
      return 0;  // the cancel byte
    }
    if (n < 0 && errno == EINTR) continue;
    return 0;
  }
}

void cancelTerminationWait() {
  if (gPipe[1] < 0) return;
  unsigned char b = 0;
  [[maybe_unused]] ssize_t n = ::write(gPipe[1], &b, 1);
}

int terminationWaiters() { return gWaiters.load(); }

}  // namespace platform
