// The server export over a generated legacy store: 20,000 servers with
// credentials and tags, and 5,000 ignored-backups rows. Measures decoding
// the store, building the ignored-backups map, rendering the file and the
// read-back check (everything but the disk).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>

#include "export/ignored.h"
#include "export/readback.h"
#include "export/servers.h"
#include "fileio/reader.h"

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

}  // namespace

BENCHMARK_MAIN();
