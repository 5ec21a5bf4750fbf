// Formatting never changes what a file means: every .hcl file of the
// repository (the language suite, the test data, the examples) and the
// files of the HCL fuzz corpora, as they are and with their blanks
// disturbed, format to the same tree and values, and formatting is
// idempotent.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "hcl/format/testing/meaning.h"

namespace hcl::formatting {
namespace {

namespace fs = std::filesystem;

std::string readBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::vector<fs::path> files() {
  const fs::path root(TW_SOURCE_DIR);
  std::vector<fs::path> out;
  for (const char* top : {"src", "examples", "fuzz/corpus"}) {
    for (const auto& e : fs::recursive_directory_iterator(root / top)) {
      if (!e.is_regular_file()) continue;
      const fs::path& p = e.path();
      bool corpus = p.parent_path().filename().string().rfind("hcl_", 0) == 0 && std::string(top) == "fuzz/corpus";
      if (p.extension() == ".hcl" || corpus) out.push_back(p);
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The same text with each line's leading blanks taken away and every run of
// blanks after them doubled, or with tabs put before every line.
std::string disturbed(const std::string& s, bool tabs) {
  std::string out;
  bool lineStart = true;
  for (char c : s) {
    if (lineStart && tabs) out += '\t';
    if (c == ' ' && lineStart) continue;
    lineStart = c == '\n';
    out += c;
    if (c == ' ' && !tabs) out += ' ';
  }
  return out;
}

TEST(FormatMeaning, EveryFileKeepsItsMeaning) {
  std::vector<fs::path> all = files();
  ASSERT_GT(all.size(), 100u);
  for (const fs::path& p : all) {
    SCOPED_TRACE(p.string());
    const std::string bytes = readBytes(p);
    EXPECT_EQ(meaningKept(bytes), "");
    EXPECT_EQ(meaningKept(disturbed(bytes, false)), "");
    EXPECT_EQ(meaningKept(disturbed(bytes, true)), "");
  }
}

}  // namespace
}  // namespace hcl::formatting
