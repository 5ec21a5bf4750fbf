// Both decoding routes (plain literals read from the tree, and full
// evaluation with the schema check) must give the same values, left-overs
// and diagnostics with the same ranges: for every row of the decode tables,
// every file of the language suite, and inputs at the evaluator's limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "hcl/decode/route.h"
#include "hcl/eval/evaluator.h"
#include "hcl/syntax/parser.h"
#include "hcl/testing/decode_routes.h"
#include "hcl/testing/decode_text.h"

namespace hcl::decode {

std::vector<std::string> decodeTableFiles();

namespace {

namespace fs = std::filesystem;

TEST(DecodeRoutes, AgreeOnEveryTableRow) {
  size_t plain = 0;
  for (const std::string& file : decodeTableFiles()) {
    decoderoutes::Comparison c = decoderoutes::compare(file, "t.hcl");
    EXPECT_EQ(c.mismatch, "") << file;
    EXPECT_GT(c.compared, 0u) << file;
    plain += c.plain;
  }
  EXPECT_GT(plain, 0u);  // the shortcut did answer some on its own
}

TEST(DecodeRoutes, AgreeOnEveryLanguageSuiteFile) {
  const fs::path root = fs::path(TW_SOURCE_DIR) / "src" / "hcl" / "testdata";
  size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".hcl") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string name = entry.path().lexically_relative(root).generic_string();
    decoderoutes::Comparison c = decoderoutes::compare(bytes.str(), name);
    EXPECT_EQ(c.mismatch, "") << name;
    ++files;
  }
  EXPECT_GT(files, 20u);
}

// A list of `n` one-letter texts.
std::string listOf(size_t n) {
  std::string out = "v = [";
  out.reserve(n * 5 + 16);
  for (size_t i = 0; i < n; ++i) out += i ? ",\"a\"" : "\"a\"";
  return out + "]\n";
}

struct Routes {
  std::string shortcut, evaluated;
  bool plain = false;
};

Routes textsBothWays(const std::string& file) {
  syntax::Parsed p = syntax::parseConfig(file, "t.hcl");
  const syntax::Attribute* v = p.file->body.attributes.front();
  const Source& src = *p.file->source;
  using route::Route;
  return Routes{decodetext::describe(route::texts(v, src, Null::Absent, nullptr, Route::Shortcut)),
                decodetext::describe(route::texts(v, src, Null::Absent, nullptr, Route::Evaluate)),
                route::plainExpr(v->expr)};
}

TEST(DecodeRoutes, ListsAtTheStepLimitAreLeftToTheEvaluator) {
  // One step for the list and one per element.
  const Routes below = textsBothWays(listOf(Evaluator::kMaxSteps - 1));
  EXPECT_TRUE(below.plain);
  EXPECT_EQ(below.shortcut, below.evaluated);
  EXPECT_EQ(below.shortcut.rfind("value: [\"a\", ", 0), 0u);

  const Routes at = textsBothWays(listOf(Evaluator::kMaxSteps));
  EXPECT_FALSE(at.plain);
  EXPECT_EQ(at.shortcut, at.evaluated);
  EXPECT_NE(at.shortcut.find("Expression too complex"), std::string::npos);
}

TEST(DecodeRoutes, TextBeyondTheTemplateBudgetIsLeftToTheEvaluator) {
  // Two halves that together pass the budget by one byte.
  const std::string half(Evaluator::kMaxTemplateBytes / 2, 'x');
  const std::string file = "v = [\"" + half + "\", \"" + half + "x\"]\n";
  const Routes r = textsBothWays(file);
  EXPECT_FALSE(r.plain);
  EXPECT_EQ(r.shortcut, r.evaluated);
  EXPECT_NE(r.shortcut.find("The text built by this template is larger than allowed."), std::string::npos);
}

}  // namespace
}  // namespace hcl::decode
