// The language server's diagnostics in the generated 1,000-file estate: an
// open file changed and its diagnostics made (what follows a didChange), and
// a fresh server's first diagnostics of an open file.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "generate.h"
#include "lsp/workspace.h"
#include "platform/fs.h"

namespace {

constexpr size_t kEstateFiles = 1000;
constexpr size_t kEstateServers = 20000;

std::filesystem::path estate() {
  namespace fs = std::filesystem;
  fs::path root = fs::temp_directory_path() / "tw-bench-lsp-estate";
  if (!fs::exists(root / "servers")) bench::writeEstate((root / "servers").string(), kEstateFiles, kEstateServers, 7);
  return root;
}

// The first configuration file of the estate, in walk order.
std::string firstFile(const std::filesystem::path& root) {
  std::string first;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root / "servers")) {
    if (e.path().extension() == ".hcl" && (first.empty() || e.path().string() < first)) first = e.path().string();
  }
  return first;
}

void BM_ChangeToDiagnostics(benchmark::State& state) {
  auto root = estate();
  std::string path = firstFile(root);
  auto text = platform::osFileSystem().readFile(path);
  if (!text) return state.SkipWithError("estate file unreadable");
  lsp::Workspace w(platform::osFileSystem(), lsp::Encoding::Utf16);
  w.setFolder(root.string());
  w.open(path, *text);
  w.diagnose({path});
  size_t edits = 0;
  for (auto _ : state) {
    // A comment typed at the end: the file changes, its findings do not.
    w.mutableText(path)->append(++edits % 2 == 1 ? "#" : "\n");
    auto published = w.diagnose({path});
    benchmark::DoNotOptimize(published);
  }
}
BENCHMARK(BM_ChangeToDiagnostics)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_InitializeToFirstDiagnostics(benchmark::State& state) {
  auto root = estate();
  std::string path = firstFile(root);
  auto text = platform::osFileSystem().readFile(path);
  if (!text) return state.SkipWithError("estate file unreadable");
  for (auto _ : state) {
    lsp::Workspace w(platform::osFileSystem(), lsp::Encoding::Utf16);
    w.setFolder(root.string());
    w.open(path, *text);
    auto published = w.diagnose({path});
    benchmark::DoNotOptimize(published);
  }
}
BENCHMARK(BM_InitializeToFirstDiagnostics)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
