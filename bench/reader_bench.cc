// Speed and memory of the configuration reader: scan, parse and schema decode
// of one large file, and the whole load of a generated estate.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "c2/config_map.h"
#include "c2/hcl_connections.h"
#include "c2/utils.h"
#include "generate.h"
#include "report/build.h"
#include "report/report.h"

namespace {

// Heap accounting, so a benchmark can report its peak memory.
std::atomic<size_t> gLive{0};
std::atomic<size_t> gPeak{0};

void noteAlloc(void* p) {
  if (p == nullptr) return;
  size_t now = gLive += malloc_usable_size(p);
  size_t peak = gPeak.load();
  while (now > peak && !gPeak.compare_exchange_weak(peak, now)) {
  }
}

}  // namespace

void* operator new(size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (p == nullptr) throw std::bad_alloc();
  noteAlloc(p);
  return p;
}
// The replaced operator new takes its memory from malloc, so free is right.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* p) noexcept {
  if (p) gLive -= malloc_usable_size(p);
  std::free(p);
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }

namespace {

void BM_DecodeLargeFile(benchmark::State& state) {
  const std::string text = c2::FixSlashes(bench::configFile(56000, 42));
  size_t peakOverBase = 0;
  for (auto _ : state) {
    size_t base = gLive.load();
    gPeak = base;
    auto r = c2::decodeFile("/bench/servers/large.hcl", text);
    if (!r.ok() || r->Instances.size() != 56000) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(r);
    peakOverBase = std::max(peakOverBase, gPeak.load() - base);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.counters["file_MB"] = static_cast<double>(text.size()) / 1e6;
  state.counters["peak_x_file"] = static_cast<double>(peakOverBase) / static_cast<double>(text.size());
}
BENCHMARK(BM_DecodeLargeFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadEstate(benchmark::State& state) {
  namespace fs = std::filesystem;
  fs::path root = fs::temp_directory_path() / "tw-bench-estate" / "servers";
  if (!fs::exists(root)) bench::writeEstate(root.string(), 1000, 20000, 7);
  for (auto _ : state) {
    c2::Load load = c2::loadFolder(platform::osFileSystem(), root.string());
    if (load.error || load.files.size() != 1000 || load.connections.size() != 20000)
      state.SkipWithError("load failed");
    benchmark::DoNotOptimize(load);
  }
}
BENCHMARK(BM_LoadEstate)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same estate as `linter -once -format=json` reads it: a load that
// collects every problem and locates every finding, the report built and
// written as one JSON line.
void BM_ReportEstateJson(benchmark::State& state) {
  namespace fs = std::filesystem;
  fs::path root = fs::temp_directory_path() / "tw-bench-estate" / "servers";
  if (!fs::exists(root)) bench::writeEstate(root.string(), 1000, 20000, 7);
  size_t bytes = 0;
  for (auto _ : state) {
    platform::FileSystem& files = platform::osFileSystem();
    c2::Load load = c2::loadFolder(files, root.string(), c2::LoadOptions{true});
    if (load.error || load.files.size() != 1000 || load.connections.size() != 20000)
      state.SkipWithError("load failed");
    std::string out = report::json(report::build(load, {root.string(), "servers"}, files));
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["json_KB"] = static_cast<double>(bytes) / 1e3;
}
BENCHMARK(BM_ReportEstateJson)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
