/*
 * Builds repeatable configuration text for the benchmarks and spreads it over a folder tree.
 * writeEstate calls configFile once per file, giving each its own seed and a run of server
 * numbers. Within a file one generator feeds every random choice in turn, so adding, dropping or
 * reordering a draw changes all the text after it.
 */
#include "generate.h"

#include <filesystem>
#include <fstream>
#include <random>

namespace bench {

namespace {

const char* const kTags[] = {"prod", "test", "sales", "hr", "finance", "tier1", "tier2", "EMEA", "US"};
const char* const kDbs[] = {"tempdb", "Scratch", "staging", "archive_2019", "ReportServerTempDB"};

// The standard fixes this engine's output but not that of its distributions, so a plain remainder
// gives the same picks with any library.
std::string pick(std::mt19937_64& rng, const char* const* list, size_t n) { return list[rng() % n]; }

std::string quotedList(std::mt19937_64& rng, const char* const* list, size_t n, size_t count) {
  std::string out = "[";
  for (size_t i = 0; i < count; ++i) {
    if (i) out += ", ";
    out += "\"" + pick(rng, list, n) + "\"";
  }
  return out + "]";
}

}  // namespace

std::string configFile(size_t servers, uint64_t seed, size_t firstIndex) {
  std::mt19937_64 rng(seed);
  std::string out;
  out.reserve(servers * 190);
  out +=
      "# generated estate file\ndefaults {\n  tags                = [\"generated\"]\n"
      "  credential          = \"monitor\"\n  ignore_backups      = false\n"
      "  ignore_backups_list = [\"tempdb\"]\n}\n\n";
  for (size_t i = 0; i < servers; ++i) {
    size_t n = firstIndex + i;
    std::string host = "SQL" + std::to_string(n);
    // The text holds a single backslash, as in SQL7\INST2, which is why the reader benchmarks pass
    // it through c2::FixSlashes before parsing.
    out += "server \"" + host + "\\INST" + std::to_string(rng() % 4) + "\" {\n";
    out += "  server = \"" + host + ".corp,1433\"\n";
    out += "  display_name = \"Server " + std::to_string(n) + "\"\n";
    out += "  key = \"k" + std::to_string(n) + "\"\n";
    out += "  tags = " + quotedList(rng, kTags, 9, 1 + rng() % 2) + "\n";
    out += "  credential = \"c" + std::to_string(rng() % 10) + "\"\n";
    out += "  ignore_backups = " + std::string(rng() % 2 ? "true" : "false") + "\n";
    // The count is 0 or 1, so some servers get an empty list, [].
    out += "  ignore_backups_list = " + quotedList(rng, kDbs, 5, rng() % 2) + "\n";
    out += "  alias = false\n}\n";
  }
  for (size_t i = 0; i < 1 + servers / 500; ++i) {
    out += "ag_name {\n  domain       = \"corp.example.com\"\n  name         = \"AG_" + std::to_string(firstIndex + i) +
           "\"\n  display_name = \"Group " + std::to_string(i) + "\"\n}\n\n";
  }
  return out;
}

void writeEstate(const std::string& root, size_t files, size_t servers, uint64_t seed) {
  namespace fs = std::filesystem;
  // Whole division: 20000 servers in 1000 files gives 20 each, and a remainder is dropped.
  size_t per = servers / files;
  for (size_t f = 0; f < files; ++f) {
    // 10 and 37 share no factor, so the folders repeat only after 370 files.
    fs::path dir = fs::path(root) / ("region" + std::to_string(f % 10)) / ("site" + std::to_string(f % 37));
    fs::create_directories(dir);
    // With 20 servers per file, file 3 starts at SQL60, so server numbers never repeat across
    // files.
    std::ofstream(dir / ("file" + std::to_string(f) + ".hcl"), std::ios::binary) << configFile(per, seed + f, f * per);
  }
}

}  // namespace bench
