// Page faults and time while 8 MiB of small blocks are allocated and first
// touched, with and without reserveHeap beforehand. Each run happens in a
// fresh child process, so no run finds pages an earlier one left mapped.
#include <benchmark/benchmark.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <vector>

#include "platform/memory.h"

namespace {

// Whether the kernel maps pages ahead on request (Linux 5.14 and later).
bool kernelMapsAhead() {
  void* p = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return false;
  const bool ok = madvise(p, 4096, 23 /* MADV_POPULATE_WRITE */) == 0;
  munmap(p, 4096);
  return ok;
}

long minorFaults() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_minflt;
}

struct Figures {
  long faults = -1;
  double seconds = 0;
};

Figures allocate(bool reserve) {
  constexpr size_t kBytes = size_t{8} << 20;
  constexpr size_t kBlock = 256;
  if (reserve) platform::reserveHeap(2 * kBytes);
  std::vector<std::unique_ptr<char[]>> blocks;
  blocks.reserve(kBytes / kBlock);
  const long before = minorFaults();
  const auto start = std::chrono::steady_clock::now();
  for (size_t i = 0; i < kBytes / kBlock; ++i) {
    blocks.emplace_back(new char[kBlock]);
    blocks.back()[0] = 1;
    blocks.back()[kBlock - 1] = 1;
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return {minorFaults() - before, took.count()};
}

Figures allocateInChild(bool reserve) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return {};
  }
  if (pid == 0) {
    close(fds[0]);
    const Figures f = allocate(reserve);
    const bool sent = write(fds[1], &f, sizeof f) == static_cast<ssize_t>(sizeof f);
    _exit(sent ? 0 : 1);
  }
  close(fds[1]);
  Figures f;
  if (read(fds[0], &f, sizeof f) != static_cast<ssize_t>(sizeof f)) f = {};
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return f;
}

// Counter "faults": minor page faults per run. Without the reservation each
// of the 2048 pages is mapped on first touch.
void BM_SmallBlocksFirstTouch(benchmark::State& state) {
  const bool reserve = state.range(0) != 0;
  if (reserve && !platform::heapReservable()) {
    state.SkipWithError("the allocator takes no such hint in this build");
    return;
  }
  if (reserve && !kernelMapsAhead()) {
    state.SkipWithError("the kernel does not map pages ahead");
    return;
  }
  long faults = 0;
  for (auto _ : state) {
    const Figures f = allocateInChild(reserve);
    if (f.faults < 0) {
      state.SkipWithError("the child process failed");
      return;
    }
    faults += f.faults;
    state.SetIterationTime(f.seconds);
  }
  state.counters["faults"] = benchmark::Counter(static_cast<double>(faults), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SmallBlocksFirstTouch)->ArgName("reserved")->Arg(0)->Arg(1)->UseManualTime()->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
