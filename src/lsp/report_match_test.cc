// The diagnostics the server publishes for a folder against the JSON report
// of a lint pass over the same folder.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

#include "base/unicode.h"
#include "lint/report_pass.h"
#include "log/console.h"
#include "lsp/text.h"
#include "lsp/transcript.h"
#include "lsp/uri.h"
#include "lsp/workspace.h"
#include "testsupport/temp_dir.h"

namespace lsp {
namespace {

// The position of a report's 1-based line and grapheme column.
Pos fromGraphemes(const std::string& text, uint32_t line, uint32_t column, Encoding e) {
  size_t at = 0;
  for (uint32_t l = 1; l < line; ++l) at = text.find('\n', at) + 1;
  // The last line may have no newline; the end is then the end of the text.
  size_t end = std::min(text.find('\n', at), text.size());
  std::string_view rest(text.data() + at, end - at);
  base::GraphemeCounter counter;
  // Column 1 takes no step here. For column 3 the loop stops once the second cluster has begun,
  // and the loop below finishes that cluster.
  size_t i = 0;
  while (counter.count() + 1 < column && i < rest.size()) i = counter.step(rest, i);
  // The cluster ends where the next one starts.
  while (i < rest.size()) {
    // The step is tried on a copy, so the one that would open the next cluster is not taken. For
    // "e" with a combining accent the accent leaves the count unchanged, and both code points are
    // passed as one column.
    base::GraphemeCounter probe = counter;
    size_t next = probe.step(rest, i);
    if (probe.count() != counter.count()) break;
    counter = probe;
    i = next;
  }
  return positionOf(text, at + i, e);
}

class MatchesTheReport : public ::testing::TestWithParam<Encoding> {};

TEST_P(MatchesTheReport, SameTextsAndPositions) {
  Encoding e = GetParam();
  testsupport::TempDir dir;
  // The texts mix tabs, an emoji and a combining accent, so that bytes, UTF-16 units, code points
  // and graphemes give different columns. The servers sql01 and SQL01 clash across files, as do
  // the two ag_name blocks.
  const std::map<std::string, std::string> files{
      {"servers/a.hcl",
       "server \"sql01\" {}\nag_name {\n  domain = \"corp\"\n  name = \"ag1\"\n  display_name = \"AG\"\n}\n"},
      {"servers/b/c.hcl", "/*\xF0\x9F\x98\x80*/\tserver \"SQL01\" {}\n/*e\xCC\x81*/server \"a b\" {}\n"},
      {"servers/b/d.hcl", "ag_name {\n\tdomain = \"corp\"\n  name = \"ag1\"\n  display_name = \"AG\"\n}\n"},
      {"servers/e.hcl", "server \"x\" {\n  \xF0\x9F\x98\x80 = \n}\n"},
  };
  for (const auto& [rel, text] : files) dir.write(rel, text);

  std::ostringstream reportText, logText;
  logging::Logger log(logText, logText);
  lint::reportPass(platform::osFileSystem(), {dir.path("servers"), dir.path()}, lint::Format::Json, reportText, log);
  Json report = Json::parse(reportText.str());
  std::set<std::string> rules;
  for (const auto& f : report["findings"]) rules.insert(f["rule"].get<std::string>());
  // Without this check the comparison below could pass with few findings or none.
  ASSERT_EQ(rules, (std::set<std::string>{"decode", "duplicate-ag-name", "duplicate-key", "invalid-key"}));

  Workspace workspace(platform::osFileSystem(), e);
  workspace.setFolder(dir.path());
  workspace.diagnose({});
  std::map<std::string, size_t> seen;  // diagnostics compared, by file
  for (const auto& f : report["findings"]) {
    std::string rel = f["file"].get<std::string>();
    std::string path = dir.path(rel);
    const std::string text = dir.read(rel);
    Json published = workspace.published(path);
    // The nth finding of a file is paired with its nth diagnostic. The order must agree within a
    // file, while findings of different files may alternate.
    size_t& n = seen[path];
    ASSERT_LT(n, published.size()) << rel;
    const Json& d = published[n++];
    EXPECT_EQ(d["message"], f["message"]);
    EXPECT_EQ(d["code"], f["rule"]);
    // In the protocol 1 is an error and 2 a warning.
    EXPECT_EQ(d["severity"], f["severity"] == "error" ? 1 : 2);
    auto at = [&](const char* line, const char* column) {
      Pos p = fromGraphemes(text, f[line].get<uint32_t>(), f[column].get<uint32_t>(), e);
      return Json{{"line", p.line}, {"character", p.character}};
    };
    EXPECT_EQ(d["range"]["start"], at("line", "column")) << f.dump();
    EXPECT_EQ(d["range"]["end"], at("endLine", "endColumn")) << f.dump();
    ASSERT_EQ(d.contains("relatedInformation"), !f["related"].empty());
    for (size_t i = 0; i < f["related"].size(); ++i) {
      const Json& r = f["related"][i];
      const Json& mine = d["relatedInformation"][i];
      EXPECT_EQ(mine["location"]["uri"], uriOf(dir.path(r["file"].get<std::string>())));
      EXPECT_EQ(mine["message"], r["message"]);
      // A related position is converted against the text of its own file, which may differ from
      // the one the finding is in.
      Pos p = fromGraphemes(dir.read(r["file"].get<std::string>()), r["line"].get<uint32_t>(),
                            r["column"].get<uint32_t>(), e);
      EXPECT_EQ(mine["location"]["range"]["start"], (Json{{"line", p.line}, {"character", p.character}}));
    }
  }
  // Catches surplus diagnostics, but just in files that have at least one finding.
  for (const auto& [path, n] : seen) EXPECT_EQ(workspace.published(path).size(), n) << path;
}

INSTANTIATE_TEST_SUITE_P(Encodings, MatchesTheReport,
                         ::testing::Values(Encoding::Utf8, Encoding::Utf16, Encoding::Utf32),
                         [](const ::testing::TestParamInfo<Encoding>& info) {
                           // Test names may not contain a hyphen, so "utf-16" becomes "utf" +
                           // "16".
                           std::string name(encodingName(info.param));
                           return name.substr(0, 3) + name.substr(4);
                         });

}  // namespace
}  // namespace lsp
