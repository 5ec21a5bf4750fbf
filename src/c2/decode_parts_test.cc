// A file decoded in runs of top-level blocks on several threads gives what
// the same file gives on one: the same records, the same diagnostics with the
// same ranges, in the same order.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "c2/hcl_connections.h"
#include "c2/utils.h"
#include "generate.h"
#include "hcl/bulk.h"
#include "hcl/parse.h"

namespace c2 {
namespace {

const char* const kFile = "/x/servers/a.hcl";

// Every diagnostic in full: severity, subject, summary and detail.
std::string allDiagnostics(const hcl::Diagnostics& diags) {
  std::string out;
  for (const hcl::Diagnostic& d : diags) {
    out += d.severity == hcl::Severity::Error ? "error " : "warning ";
    out += d.text();
    out += "\n";
  }
  return out;
}

// Decodes `text` on one thread and in several numbers of parts, and requires
// the same outcome from each. Returns the one-thread diagnostics.
std::string sameInParts(const std::string& text) {
  Decoded one = decode(kFile, text, 1);
  std::string want = allDiagnostics(one.diags);
  for (size_t parts : {2, 3, 7, 64}) {
    Decoded split = decode(kFile, text, parts);
    EXPECT_EQ(split.file.has_value(), one.file.has_value()) << parts << " parts of:\n" << text;
    if (split.file && one.file) {
      EXPECT_TRUE(*split.file == *one.file) << parts << " parts of:\n" << text;
      EXPECT_EQ(split.file->InstanceLabels, one.file->InstanceLabels) << parts << " parts of:\n" << text;
      EXPECT_EQ(split.file->AGNameSpans, one.file->AGNameSpans) << parts << " parts of:\n" << text;
    }
    EXPECT_EQ(allDiagnostics(split.diags), want) << parts << " parts of:\n" << text;
  }
  return want;
}

std::string readAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string block(const std::string& id) { return "server \"" + id + "\" {\n  key = \"" + id + "\"\n}\n"; }

TEST(DecodeInParts, GeneratedFileCleanAndWithFaults) {
  const std::string clean = FixSlashes(bench::configFile(2000, 5));
  EXPECT_EQ(sameInParts(clean), "");
  // A fault near the start, in the middle and in the last block: the report
  // and its line numbers are those of the whole file.
  const std::string faulty[] = {
      block("a") + "server \"b\" {\n  alias = 3\n}\n" + clean,
      clean.substr(0, clean.size() / 2) + "\n" + block("c") + "servers \"d\" {\n}\n" + block("e") +
          clean.substr(clean.size() / 2),
      clean + "server \"z\" {\n  tags = [\"x\", null]\n}\n",
      clean + clean,  // a second defaults block, far from the first
  };
  for (const std::string& text : faulty) EXPECT_NE(sameInParts(text), "");
}

TEST(DecodeInParts, CutsWhereALineOfOnlyABraceIsNotABlockEnd) {
  // Lines of only "}" inside a heredoc, a block comment, a nested value and a
  // multi-line template: the parts cut there must not decode differently.
  const std::string many = block("p") + block("q") + block("r") + block("s");
  const std::string cases[] = {
      many + "server \"h\" {\n  display_name = <<EOT\nx\n}\nserver \"fake\" {\n}\nEOT\n}\n" + many,
      many + "/*\n}\nserver \"fake\" {\n}\n*/\n" + many,
      many + "server \"n\" {\n  tags = [\n\"a\"\n]\n  key = \"n\"\n}\n" + many,
      many + "server \"t\" {\n  key = \"${\n\"k\"\n}\"\n}\n" + many,
      many + "server \"o\" {\n  key = {\n  a = 1\n}\n}\n" + many,
      many + "}\n" + many,
      many + "\xEF\xBB\xBF" + many,
      many + "server \"crlf\" {\r\n  key = \"c\"\r\n}\r\n" + many,
      many + "server \"u\" {\n  key = \"unclosed\n}\n" + many,
  };
  for (const std::string& text : cases) sameInParts(FixSlashes(text));
}

TEST(DecodeInParts, EveryFileOfTheTestData) {
  namespace fs = std::filesystem;
  const fs::path root = TW_SOURCE_DIR;
  size_t files = 0;
  for (const char* dir : {"src/hcl/testdata", "src/hcl/write/testdata", "src/export/testdata", "examples/servers"}) {
    for (const auto& e : fs::recursive_directory_iterator(root / dir)) {
      if (e.path().extension() != ".hcl") continue;
      ++files;
      SCOPED_TRACE(e.path().string());
      sameInParts(FixSlashes(readAll(e.path())));
    }
  }
  EXPECT_GE(files, 50u);
}

TEST(TopLevelCuts, LineStartsAfterABlockEndAtEqualShares) {
  const std::string text = bench::configFile(400, 3);
  std::vector<size_t> cuts = hcl::syntax::topLevelCuts(text, 8);
  ASSERT_EQ(cuts.size(), 7u);
  for (size_t i = 0; i < cuts.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_GE(cuts[i], (i + 1) * (text.size() / 8));
    EXPECT_LT(cuts[i], (i + 1) * (text.size() / 8) + 400);  // the next block end is near
    EXPECT_EQ(text.compare(cuts[i] - 3, 3, "\n}\n"), 0);
    if (i > 0) {
      EXPECT_GT(cuts[i], cuts[i - 1]);
    }
  }
}

TEST(TopLevelCuts, NoneWhereNoLineHoldsOnlyABrace) {
  // The last: the only line after a block end begins with a byte order mark.
  const std::string cases[] = {"",
                               "server \"a\" {}\nserver \"b\" {}\n",
                               "a {\n  }\n",
                               "x {\n}",
                               "x {\n}\n",
                               "a {\n}\n\xEF\xBB\xBF"
                               "b {\n}\n"};
  for (const std::string& text : cases) EXPECT_TRUE(hcl::syntax::topLevelCuts(text, 4).empty()) << text;
  EXPECT_TRUE(hcl::syntax::topLevelCuts("a {\n}\nb {\n}\n", 1).empty());
  EXPECT_EQ(hcl::syntax::topLevelCuts("a {\n}\r\nb {\n}\n", 3), std::vector<size_t>{7});
}

}  // namespace
}  // namespace c2
