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
    test::Comparison c = test::compare(file, "t.hcl");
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
    test::Comparison c = test::compare(bytes.str(), name);
    EXPECT_EQ(c.mismatch, "") << name;
    ++files;
  }
  EXPECT_GT(files, 20u);
}

struct Routes {
  std::string shortcut, evaluated;
  bool plain = false;
};

Routes textsBothWays(const syntax::Attribute& v, const Source& src) {
  using route::Route;
  return Routes{test::describe(route::texts(&v, src, Null::Absent, nullptr, Route::Shortcut)),
                test::describe(route::texts(&v, src, Null::Absent, nullptr, Route::Evaluate)),
                route::plainExpr(v.expr)};
}

Routes textsBothWays(const std::string& file) {
  syntax::Parsed p = syntax::parseConfig(file, "t.hcl");
  return textsBothWays(*p.file->body.attributes.front(), *p.file->source);
}

// The reader refuses a file whose tree would hold that many elements, so the
// list is built by hand: `n` references to one template "a".
struct HandBuiltList {
  explicit HandBuiltList(size_t n) : items(n, &text) {
    literal.node = syntax::TemplateLiteralExpr{"a"};
    literalParts.push_back(&literal);
    text.node = syntax::TemplateExpr{syntax::List<syntax::Expr*>(literalParts.data(), literalParts.size()), false};
    list.node = syntax::TupleExpr{syntax::List<syntax::Expr*>(items.data(), items.size())};
    attr.name = "v";
    attr.expr = &list;
  }
  syntax::Expr literal, text, list;
  std::vector<syntax::Expr*> literalParts;
  std::vector<syntax::Expr*> items;
  syntax::Attribute attr;
};

TEST(DecodeRoutes, ListsAtTheStepLimitAreLeftToTheEvaluator) {
  const Source src("t.hcl", "v = [\"a\"]\n");
  // One step for the list and one per element.
  const HandBuiltList belowList(Evaluator::kMaxSteps - 1);
  const Routes below = textsBothWays(belowList.attr, src);
  EXPECT_TRUE(below.plain);
  EXPECT_EQ(below.shortcut, below.evaluated);
  EXPECT_EQ(below.shortcut.rfind("value: [\"a\", \"a\", ", 0), 0u);

  const HandBuiltList atList(Evaluator::kMaxSteps);
  const Routes at = textsBothWays(atList.attr, src);
  EXPECT_FALSE(at.plain);
  EXPECT_EQ(at.shortcut, at.evaluated);
  EXPECT_EQ(at.shortcut,
            "no value\n"
            "error: t.hcl:1,1-1: Expression too complex; Evaluating this expression takes more steps than "
            "allowed. [0,0)\n"
            "error: t.hcl:1,1-1: Unsuitable value type; Unsuitable value: value must be known [0,0)\n");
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
