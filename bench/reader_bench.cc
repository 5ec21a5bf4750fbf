// Speed and memory of the configuration reader: scan, parse and schema decode
// of one large file, and the whole load of a generated estate. Each reports
// its peak heap above the level before the run and the heap calls it made
// per server block.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "c2/config_map.h"
#include "c2/hcl_connections.h"
#include "c2/utils.h"
#include "generate.h"
#include "hcl/bulk.h"
#include "hcl/parse.h"
#include "heap_count.h"
#include "report/build.h"
#include "report/report.h"

namespace {

constexpr size_t kLargeServers = 56000;
constexpr size_t kEstateFiles = 1000;
constexpr size_t kEstateServers = 20000;

// Measures one run of `work` and sets the heap counters from the last run.
template <typename Work>
void measured(benchmark::State& state, size_t servers, Work&& work) {
  bench::HeapStats last;
  for (auto _ : state) {
    bench::resetHeapStats();
    work();
    last = bench::heapStats();
  }
  state.counters["peak_MiB"] = static_cast<double>(last.peakBytes) / (1024.0 * 1024.0);
  state.counters["allocs_per_server"] = static_cast<double>(last.allocations) / static_cast<double>(servers);
}

// The argument is the number of parts: 1 decodes on one thread, 0 lets the
// decoder pick by the file's size and the cores.
void BM_DecodeLargeFile(benchmark::State& state) {
  const std::string text = c2::FixSlashes(bench::configFile(kLargeServers, 42));
  const auto parts = static_cast<size_t>(state.range(0));
  measured(state, kLargeServers, [&] {
    c2::Decoded r = c2::decode("/bench/servers/large.hcl", text, parts);
    if (!r.file || r.file->Instances.size() != kLargeServers) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(r);
  });
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.counters["file_MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_DecodeLargeFile)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// Parses `text` handing every top-level block to a sink that keeps nothing,
// as the decoder's sink does, but decodes nothing.
void parseAll(benchmark::State& state, const std::string& text) {
  size_t blocks = 0;
  auto sink = [&](const hcl::syntax::Block&, const hcl::Source&) {
    ++blocks;
    return hcl::Kept::Nothing;
  };
  measured(state, kLargeServers, [&] {
    blocks = 0;
    hcl::Parsed p = hcl::parseConfig(text, "/bench/servers/large.hcl", sink);
    if (p.diags.hasErrors() || blocks < kLargeServers) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(p);
  });
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// The parse alone of the same file.
void BM_ParseLargeFile(benchmark::State& state) {
  parseAll(state, c2::FixSlashes(bench::configFile(kLargeServers, 42)));
}
BENCHMARK(BM_ParseLargeFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same parse of a file whose blocks each end with a template: the
// shortcut for plain blocks reads each block to its end in vain, then the
// general way reads it; this shows what the vain attempt costs.
void BM_ParseTemplatedFile(benchmark::State& state) {
  const std::string plain = c2::FixSlashes(bench::configFile(kLargeServers, 42));
  std::string text;
  size_t from = 0;
  for (size_t at = plain.find("alias = false"); at != std::string::npos; at = plain.find("alias = false", from)) {
    text.append(plain, from, at - from).append("alias = \"${a}\"");
    from = at + 13;
  }
  text.append(plain, from);
  parseAll(state, text);
}
BENCHMARK(BM_ParseTemplatedFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The pre-scan that finds where the large file can be cut.
void BM_TopLevelCuts(benchmark::State& state) {
  const std::string text = c2::FixSlashes(bench::configFile(kLargeServers, 42));
  for (auto _ : state) {
    std::vector<size_t> cuts = hcl::syntax::topLevelCuts(text, 64);
    if (cuts.size() != 63) state.SkipWithError("no cuts");
    benchmark::DoNotOptimize(cuts);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_TopLevelCuts)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole load of a servers folder holding one large file, as the linter
// does it: read, decode, resolve and map.
void BM_LoadLargeFile(benchmark::State& state) {
  namespace fs = std::filesystem;
  fs::path root = fs::temp_directory_path() / "tw-bench-large" / "servers";
  if (!fs::exists(root / "large.hcl")) {
    fs::create_directories(root);
    std::ofstream(root / "large.hcl", std::ios::binary) << bench::configFile(kLargeServers, 42);
  }
  measured(state, kLargeServers, [&] {
    c2::Load load = c2::loadFolder(platform::osFileSystem(), root.string());
    if (load.error || load.connections.size() != kLargeServers) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(load);
  });
}
BENCHMARK(BM_LoadLargeFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadEstate(benchmark::State& state) {
  namespace fs = std::filesystem;
  fs::path root = fs::temp_directory_path() / "tw-bench-estate" / "servers";
  if (!fs::exists(root)) bench::writeEstate(root.string(), kEstateFiles, kEstateServers, 7);
  measured(state, kEstateServers, [&] {
    c2::Load load = c2::loadFolder(platform::osFileSystem(), root.string());
    if (load.error || load.files.size() != kEstateFiles || load.connections.size() != kEstateServers)
      state.SkipWithError("load failed");
    benchmark::DoNotOptimize(load);
  });
}
BENCHMARK(BM_LoadEstate)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same estate as `linter -once -format=json` reads it: a load that
// collects every problem and locates every finding, the report built and
// written as one JSON line.
void BM_ReportEstateJson(benchmark::State& state) {
  namespace fs = std::filesystem;
  fs::path root = fs::temp_directory_path() / "tw-bench-estate" / "servers";
  if (!fs::exists(root)) bench::writeEstate(root.string(), kEstateFiles, kEstateServers, 7);
  size_t bytes = 0;
  measured(state, kEstateServers, [&] {
    platform::FileSystem& files = platform::osFileSystem();
    c2::Load load = c2::loadFolder(files, root.string(), c2::LoadOptions{true, {}});
    if (load.error || load.files.size() != kEstateFiles || load.connections.size() != kEstateServers)
      state.SkipWithError("load failed");
    std::string out = report::json(report::build(load, {root.string(), root.parent_path().string()}, files));
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  });
  state.counters["json_KB"] = static_cast<double>(bytes) / 1e3;
}
BENCHMARK(BM_ReportEstateJson)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
