// The language server in the 1,000-file estate, through its message
// handling: from a didChange of an open file to its diagnostics published,
// and from initialize to the first diagnostics of a file opened right after.
//
// The estate is the shared workload generator's when it is found (the
// TW_BENCH_GEN environment variable, else gen.py in the shared folder beside
// the source tree), else the one bench::writeEstate writes; the context line
// "estate" says which.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>

#include <nlohmann/json.hpp>

#include "generate.h"
#include "lsp/server.h"
#include "lsp/uri.h"
#include "platform/fs.h"

namespace {

namespace stdfs = std::filesystem;
using Json = nlohmann::ordered_json;

constexpr size_t kEstateFiles = 1000;
constexpr size_t kEstateServers = 20000;

// The folder holding the estate's `servers` folder, and what wrote it.
struct Estate {
  stdfs::path root;
  std::string madeBy;
};

std::string generatorPath() {
  if (const char* gen = std::getenv("TW_BENCH_GEN")) return gen;
  return TW_BENCH_GEN_DEFAULT;
}

Estate writeEstate() {
  const std::string gen = generatorPath();
  if (stdfs::is_regular_file(gen)) {
    stdfs::path root = stdfs::temp_directory_path() / "tw-bench-lsp-gen-estate";
    if (!stdfs::exists(root / "servers")) {
      const std::string command = "python3 '" + gen + "' estate '" + (root / "servers").string() + "' --files " +
                                  std::to_string(kEstateFiles) + " --servers " + std::to_string(kEstateServers) +
                                  " >/dev/null";
      if (std::system(command.c_str()) != 0) stdfs::remove_all(root);
    }
    if (stdfs::exists(root / "servers")) return {root, "gen.py"};
  }
  stdfs::path root = stdfs::temp_directory_path() / "tw-bench-lsp-estate";
  if (!stdfs::exists(root / "servers"))
    bench::writeEstate((root / "servers").string(), kEstateFiles, kEstateServers, 7);
  return {root, "bench::writeEstate"};
}

const Estate& estate() {
  static const Estate e = [] {
    Estate made = writeEstate();
    benchmark::AddCustomContext("estate", made.madeBy);
    return made;
  }();
  return e;
}

// The first configuration file of the estate, in walk order.
std::string firstFile(const stdfs::path& root) {
  std::string first;
  for (const auto& e : stdfs::recursive_directory_iterator(root / "servers")) {
    if (e.path().extension() == ".hcl" && (first.empty() || e.path().string() < first)) first = e.path().string();
  }
  return first;
}

std::string message(const std::string& method, Json params, int id = 0) {
  Json m{{"jsonrpc", "2.0"}};
  if (id != 0) m["id"] = id;
  m["method"] = method;
  m["params"] = std::move(params);
  return m.dump();
}

std::string initialize(const stdfs::path& root) {
  return message("initialize", {{"rootUri", lsp::uriOf(root.string())}, {"capabilities", Json::object()}}, 1);
}

std::string didOpen(const std::string& uri, const std::string& text) {
  return message("textDocument/didOpen",
                 {{"textDocument", {{"uri", uri}, {"languageId", "hcl"}, {"version", 1}, {"text", text}}}});
}

Json position(int line, int character) { return {{"line", line}, {"character", character}}; }

// Whether `out` holds the diagnostics of `uri`.
bool published(const std::ostringstream& out, const std::string& uri) {
  const std::string text = out.str();
  return text.find("textDocument/publishDiagnostics") != std::string::npos &&
         text.find("\"uri\":\"" + uri + "\"") != std::string::npos;
}

// A line break typed at the start of an open file and taken out again, turn
// about: each change moves every finding of the file by a line.
void BM_ChangeToDiagnostics(benchmark::State& state) {
  const Estate& e = estate();
  const std::string path = firstFile(e.root);
  auto text = platform::osFileSystem().readFile(path);
  if (!text) return state.SkipWithError("estate file unreadable");
  const std::string uri = lsp::uriOf(path);
  std::ostringstream out, log;
  lsp::Session session(out, log);
  session.handle(initialize(e.root));
  session.handle(message("initialized", Json::object()));
  session.handle(didOpen(uri, *text));
  const std::string insert =
      message("textDocument/didChange",
              {{"textDocument", {{"uri", uri}, {"version", 2}}},
               {"contentChanges",
                Json::array({{{"range", {{"start", position(0, 0)}, {"end", position(0, 0)}}}, {"text", "\n"}}})}});
  const std::string remove =
      message("textDocument/didChange",
              {{"textDocument", {{"uri", uri}, {"version", 3}}},
               {"contentChanges",
                Json::array({{{"range", {{"start", position(0, 0)}, {"end", position(1, 0)}}}, {"text", ""}}})}});
  size_t edits = 0;
  for (auto _ : state) {
    out.str("");
    session.handle(++edits % 2 == 1 ? insert : remove);
    if (!published(out, uri)) return state.SkipWithError("no diagnostics published after didChange");
  }
}
BENCHMARK(BM_ChangeToDiagnostics)->Unit(benchmark::kMillisecond)->UseRealTime();

// A fresh server: initialize, initialized, then one file opened.
void BM_InitializeToFirstDiagnostics(benchmark::State& state) {
  const Estate& e = estate();
  const std::string path = firstFile(e.root);
  auto text = platform::osFileSystem().readFile(path);
  if (!text) return state.SkipWithError("estate file unreadable");
  const std::string uri = lsp::uriOf(path);
  const std::string init = initialize(e.root), initialized = message("initialized", Json::object()),
                    open = didOpen(uri, *text);
  for (auto _ : state) {
    state.PauseTiming();
    std::ostringstream out, log;
    auto session = std::make_unique<lsp::Session>(out, log);
    state.ResumeTiming();
    session->handle(init);
    session->handle(initialized);
    out.str("");
    session->handle(open);
    state.PauseTiming();
    if (!published(out, uri)) return state.SkipWithError("no diagnostics published after didOpen");
    session.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_InitializeToFirstDiagnostics)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  estate();  // before the run, whose context lines then say what wrote it
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
