// The server export over a generated legacy store: 20,000 servers with
// credentials and tags, and 5,000 ignored-backups rows. Measures decoding
// the store, building the ignored-backups map, rendering the file and the
// read-back check (everything but the disk). The AG names export over
// 200,000 CSV rows also reports its peak heap per row.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <random>

#include "export/agnames.h"
#include "export/ignored.h"
#include "export/readback.h"
#include "export/servers.h"
#include "fileio/reader.h"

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

constexpr int kServers = 20000;
constexpr int kCredentials = 50;
constexpr int kIgnoredRows = 5000;

std::string uuidText(std::mt19937_64& rng) {
  const uint64_t a = rng(), b = rng();
  char buf[40];
  std::snprintf(buf, sizeof buf, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(a >> 32),
                static_cast<unsigned>((a >> 16) & 0xFFFF), static_cast<unsigned>(a & 0xFFFF),
                static_cast<unsigned>(b >> 48), static_cast<unsigned long long>(b & 0xFFFFFFFFFFFFULL));
  return buf;
}

std::string host(int i) {
  // Every third server is a named instance, written with one backslash.
  return i % 3 == 0 ? "SQL" + std::to_string(i) + "\\\\INST" : "db" + std::to_string(i) + ".corp.test";
}

struct Input {
  std::string json;
  std::string ignoredCsv;
};

Input generate() {
  std::mt19937_64 rng(42);
  std::vector<std::string> creds;
  Input in;
  in.json = "{\n\t\"credentials\": {\n";
  for (int i = 0; i < kCredentials; ++i) {
    creds.push_back(uuidText(rng));
    in.json += "\t\t\"" + creds.back() + "\": {\"credentialKey\": \"" + creds.back() + "\", \"name\": \"cred-" +
               std::to_string(i) + "\", \"login\": \"l\", \"password\": \"p\"}" + (i + 1 < kCredentials ? ",\n" : "\n");
  }
  in.json += "\t},\n\t\"servers\": {\n";
  for (int i = 0; i < kServers; ++i) {
    in.json += "\t\t\"" + uuidText(rng) + "\": {\"serverKey\": \"key-" + std::to_string(i) + "\", \"FQDN\": \"" +
               host(i) + "\", \"friendlyName\": \"Server " + std::to_string(i) +
               "\", \"trustedConnection\": false, \"credentialKey\": \"" + creds[rng() % creds.size()] +
               "\", \"tags\": [\"env-" + std::to_string(i % 4) + "\", \"team-" + std::to_string(i % 7) +
               "\"], \"IgnoreBackups\": false, \"IgnoreBackupsList\": null}" + (i + 1 < kServers ? ",\n" : "\n");
  }
  in.json += "\t}\n}";
  for (int r = 0; r < kIgnoredRows; ++r) {
    const int i = static_cast<int>(rng() % kServers);
    std::string name = host(i);
    if (i % 3 == 0) name = "SQL" + std::to_string(i) + "\\INST";
    in.ignoredCsv += std::to_string(r) + "," + name + (r % 5 == 0 ? "" : ",backup-" + std::to_string(r)) + "\n";
  }
  return in;
}

struct Decoded {
  settings::Connections store = settings::newConnections();
  hclexport::BackupMap bumap;
};

// The steps before the writing: the store, the rows and the map.
bool decodeInput(const Input& in, Decoded& out, benchmark::State& state) {
  if (auto st = settings::decode(in.json, out.store); !st) {
    state.SkipWithError(st.error().text().c_str());
    return false;
  }
  std::vector<fileio::Record> rows;
  fileio::Reader reader(in.ignoredCsv, false);
  while (auto rec = reader.next()) rows.push_back(std::move(rec->record));
  out.bumap = hclexport::ignored2Map(rows, [](std::string_view) {});
  benchmark::DoNotOptimize(hclexport::formatMap(out.bumap));
  return true;
}

const hclexport::Print kQuiet = [](std::string_view) {};

// The whole export in memory: decoding, rendering and the read-back check.
void BM_Export(benchmark::State& state) {
  const Input in = generate();
  for (auto _ : state) {
    Decoded d;
    if (!decodeInput(in, d, state)) return;
    auto text = hclexport::exportServers("servers.tarnwick.hcl", d.store, d.bumap, kQuiet);
    if (!text) {
      state.SkipWithError(text.error().text().c_str());
      return;
    }
    benchmark::DoNotOptimize(text->size());
  }
}
BENCHMARK(BM_Export)->Unit(benchmark::kMillisecond);

// The parts, for finding where the time goes.
void BM_DecodeInput(benchmark::State& state) {
  const Input in = generate();
  for (auto _ : state) {
    Decoded d;
    if (!decodeInput(in, d, state)) return;
    benchmark::DoNotOptimize(d.store.SQLServers.size());
  }
}
BENCHMARK(BM_DecodeInput)->Unit(benchmark::kMillisecond);

void BM_RenderServers(benchmark::State& state) {
  Decoded d;
  if (!decodeInput(generate(), d, state)) return;
  for (auto _ : state) {
    auto r = hclexport::renderServers(d.store, d.bumap, kQuiet);
    benchmark::DoNotOptimize(r->text.size());
  }
}
BENCHMARK(BM_RenderServers)->Unit(benchmark::kMillisecond);

void BM_ReadBackCheck(benchmark::State& state) {
  Decoded d;
  if (!decodeInput(generate(), d, state)) return;
  auto r = hclexport::renderServers(d.store, d.bumap, kQuiet);
  for (auto _ : state) {
    auto st = hclexport::checkServers("servers.tarnwick.hcl", r->text, r->want);
    if (!st) state.SkipWithError(st.error().text().c_str());
  }
  state.counters["bytes"] = static_cast<double>(r->text.size());
}
BENCHMARK(BM_ReadBackCheck)->Unit(benchmark::kMillisecond);

constexpr int kAGRows = 200000;

std::string agNamesCsv() {
  std::string csv = "# domain,name,display name\n";
  for (int i = 0; i < kAGRows; ++i) {
    csv += (i % 2 ? "CORP," : "LAB,") + std::string("AG") + std::to_string(i) + ",Group " + std::to_string(i) +
           (i % 5 == 0 ? " (primary)" : "") + "\n";
  }
  return csv;
}

// The AG names export from the CSV's bytes to the checked text: reading
// the rows, rendering and the read-back check. The peak counts what the
// export holds beside the CSV's bytes.
void BM_ExportAGNames(benchmark::State& state) {
  const std::string csv = agNamesCsv();
  size_t peakOverBase = 0;
  size_t written = 0;
  for (auto _ : state) {
    const size_t base = gLive.load();
    gPeak = base;
    {
      // As the program does it: each row goes into the file as it is read.
      hclexport::AGNamesFile file("ag_names.hcl");
      fileio::Reader reader(csv, true);
      while (auto rec = reader.next()) file.add(rec->record, rec->error);
      auto text = std::move(file).finish();
      if (!text) {
        state.SkipWithError(text.error().text().c_str());
        return;
      }
      written = text->size();
    }
    peakOverBase = std::max(peakOverBase, gPeak.load() - base);
  }
  state.counters["csv_MB"] = static_cast<double>(csv.size()) / 1e6;
  state.counters["hcl_MB"] = static_cast<double>(written) / 1e6;
  state.counters["peak_B_per_row"] = static_cast<double>(peakOverBase) / kAGRows;
  state.counters["peak_x_csv"] = static_cast<double>(peakOverBase) / static_cast<double>(csv.size());
}
BENCHMARK(BM_ExportAGNames)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
