// One polling cycle with nothing changed against a bare walk that reads the
// same metadata, over 1,000 configuration files in nested folders.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "platform/process.h"
#include "watch/loop.h"
#include "watch/watcher.h"

namespace {

namespace stdfs = std::filesystem;

// 10 folders of 10 subfolders of 10 files, plus a few files the filter refuses.
class Tree {
 public:
  Tree() {
    std::string tmpl = (stdfs::temp_directory_path() / "tw-watch-bench-XXXXXX").string();
    // mkdtemp writes the final name over the X characters, so it gets the string's own writable
    // buffer; root_ then keeps a copy of the result.
    root_ = ::mkdtemp(tmpl.data());
    for (int a = 0; a < 10; ++a) {
      for (int b = 0; b < 10; ++b) {
        stdfs::path dir = stdfs::path(root_) / ("site" + std::to_string(a)) / ("group" + std::to_string(b));
        stdfs::create_directories(dir);
        for (int f = 0; f < 10; ++f)
          std::ofstream(dir / ("server" + std::to_string(f) + ".hcl")) << "server \"s\" {}\n";
        std::ofstream(dir / "README.txt") << "notes\n";
      }
    }
  }
  ~Tree() {
    // With an error code passed in, a failed removal does not throw out of the destructor.
    std::error_code ec;
    stdfs::remove_all(root_, ec);
  }
  const std::string& root() const { return root_; }

 private:
  std::string root_;
};

const Tree& tree() {
  // Built on the first call and shared by both benchmarks, so they read the same files. The folder
  // is removed when the static is destroyed at normal program exit.
  static Tree t;
  return t;
}

void BM_PollingCycleNoChange(benchmark::State& state) {
  watch::Hub hub;
  watch::Watcher w(platform::osFileSystem(), hub, platform::workingDirectory);
  w.setMaxEvents(1);
  w.addFilter([](const std::string&, const watch::FileFacts& f) { return watch::hclName(f.name); });
  // This scan fills the snapshot with 10 x 10 x 10 = 1,000 entries; the 100 README.txt files and
  // the folders are refused. The timed cycles then have nothing to hand over, which matters
  // because no receiver runs here and a hand-over would block.
  if (!w.addRecursive(tree().root()).ok()) {
    state.SkipWithError("cannot add the tree");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(w.cycle());
  state.counters["entries"] = static_cast<double>(w.watchedFiles().size());
}
BENCHMARK(BM_PollingCycleNoChange)->Unit(benchmark::kMicrosecond);

void BM_BareWalk(benchmark::State& state) {
  size_t seen = 0;
  for (auto _ : state) {
    // Reset for each walk, so the counter shows one walk's entries and not a sum over iterations.
    seen = 0;
    auto st =
        platform::walk(platform::osFileSystem(), tree().root(), [&](const std::string&, const platform::FileInfo& fi) {
          benchmark::DoNotOptimize(fi.mtimeNs);
          ++seen;
          return true;
        });
    benchmark::DoNotOptimize(st.ok());
  }
  state.counters["entries"] = static_cast<double>(seen);
}
BENCHMARK(BM_BareWalk)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
