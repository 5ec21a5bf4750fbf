#include <benchmark/benchmark.h>

#include <sstream>

#include "log/console.h"

namespace logging {
namespace {

LocalTime fixedTime() { return LocalTime{2024, 5, 6, 14, 3, 7, 0, 0, "UTC"}; }

// A trace line per file read at the default level: should cost next to
// nothing, since the line is neither formatted nor timed.
void BM_FilteredTrace(benchmark::State& state) {
  std::ostringstream out, err;
  Logger log(out, err, fixedTime);
  const std::string path = "/opt/tarnwick/servers/eu/sql01.hcl";
  for (auto _ : state) log.logf(Level::Trace, "c2: read: %s", path);
  benchmark::DoNotOptimize(out);
}
BENCHMARK(BM_FilteredTrace);

// The same line when it is written, for comparison.
void BM_WrittenTrace(benchmark::State& state) {
  std::ostringstream err;
  Logger log(err, err, fixedTime);
  log.setLevel(Level::Trace);
  const std::string path = "/opt/tarnwick/servers/eu/sql01.hcl";
  for (auto _ : state) {
    log.logf(Level::Trace, "c2: read: %s", path);
    if (err.tellp() > (1 << 20)) err.str("");
  }
}
BENCHMARK(BM_WrittenTrace);

// Reading the local time of a line from the real clock.
void BM_SystemClock(benchmark::State& state) {
  Clock clock = systemClock();
  for (auto _ : state) benchmark::DoNotOptimize(clock());
}
BENCHMARK(BM_SystemClock);

}  // namespace
}  // namespace logging

BENCHMARK_MAIN();
