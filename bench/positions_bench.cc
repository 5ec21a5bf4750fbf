// Positions on one long line: a 4 MB line of letters outside ASCII holding
// 1,000 invalid characters, parsed alone and linted once in each report
// format. A finding's line and column are counted on from marks inside the
// line, so a run costs time in proportion to the line, not to the line times
// the findings.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "hcl/parse.h"
#include "lint/run.h"

namespace {

constexpr size_t kMistakes = 1000;

// Words of a Cyrillic letter, each followed by a section sign (which the
// language does not use): no two ASCII characters side by side, so no place
// in the line where a count could start afresh.
std::string longLine() {
  std::string word;
  for (int i = 0; i < 2000; ++i) word += "\xD0\xB6";
  std::string text = "x = ";
  for (size_t i = 0; i < kMistakes; ++i) text += word + "\xC2\xA7";
  return text + "\n";
}

// The servers folder holding the one file, written once.
std::string folder() {
  namespace fs = std::filesystem;
  fs::path root = fs::temp_directory_path() / "tw-bench-long-line" / "servers";
  if (!fs::exists(root / "long.hcl")) {
    fs::create_directories(root);
    std::ofstream(root / "long.hcl", std::ios::binary) << longLine();
  }
  return root.string();
}

void BM_ParseLongLine(benchmark::State& state) {
  const std::string text = longLine();
  for (auto _ : state) {
    hcl::Parsed p = hcl::parseConfig(text, "long.hcl");
    if (p.diags.size() < kMistakes) state.SkipWithError("fewer findings than mistakes");
    benchmark::DoNotOptimize(p);
  }
  state.counters["line_MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_ParseLongLine)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LintLongLine(benchmark::State& state, const std::string& format) {
  const std::string root = folder();
  size_t bytes = 0;
  for (auto _ : state) {
    std::ostringstream out, err;
    int status = lint::run({"linter", "-once", "-format=" + format, "-path=" + root}, out, err);
    if (status != 1) state.SkipWithError(("status " + std::to_string(status) + ": " + err.str()).c_str());
    bytes = out.str().size();
  }
  state.counters["output_KB"] = static_cast<double>(bytes) / 1e3;
}
BENCHMARK_CAPTURE(BM_LintLongLine, text, std::string("text"))->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_LintLongLine, json, std::string("json"))->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_LintLongLine, sarif, std::string("sarif"))->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_LintLongLine, github, std::string("github"))->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
