// The parser reads blocks of plain literals by a shortcut (straight from the
// bytes) and everything else the general way. Both must give the same tree,
// node for node and span for span, the same diagnostics and the same memory
// held, which the tree's budget counts; each row also says how many blocks
// the shortcut must have taken, so that a shortcut that never applies fails.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "hcl/testing/readings.h"

namespace hcl {
namespace {

struct Row {
  const char* what;
  std::string text;
  size_t taken;
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.what; }

class Shortcut : public testing::TestWithParam<Row> {};

TEST_P(Shortcut, GivesTheTreeOfTheGeneralWay) {
  size_t taken = 0;
  EXPECT_EQ(test::shortcutDifference(GetParam().text, "plain.hcl", &taken), "");
  EXPECT_EQ(taken, GetParam().taken);
}

std::vector<Row> rows() {
  using namespace std::string_literals;
  return {
      // Taken.
      {"quoted label", "server \"a\" {\n  x = \"v\"\n  y = \"a value longer than a short string holds\"\n}\n", 1},
      {"labels of both kinds", "a b \"c\"\"d\" e {\n}\n", 1},
      {"no label, empty body", "defaults {\n}\n", 1},
      {"empty body on one line, at the end", "x {}", 1},
      {"blanks and tabs", "x\t\"l\"  {  \n\tk\t=\t\"v\"\t\n  }  \n", 1},
      {"bool, null and numbers",
       "x {\n a = true\n b = false\n c = null\n d = 12\n e = 1.5\n f = 2e10\n g = 1.5E-3\n}\n", 1},
      {"lists", "x {\n a = []\n b = [\"a\", \"b\",]\n c = [1, true, null, \"x\"]\n}\n", 1},
      {"a list over lines with comments", "x {\n a = [ # first\n   \"a\", // second\n\n   \"b\"\n   # last\n ]\n}\n",
       1},
      {"escapes", "x \"SQL1\\\\INST\" {\n a = \"a\\\\b\"\n b = \"\\\"q\\\"\"\n c = \"\\n\\t\\r\"\n d = \"\\\\\"\n}\n",
       1},
      {"comments everywhere", "x { # open\n  # a line\n  // another\n  a = 1 # after\n  b = 2 // after\n} # close\n",
       1},
      {"CRLF lines and comments", "x {\r\n  a = \"v\" # c\r\n  # line\r\n}\r\n", 1},
      {"text beyond ASCII", "x \"Zürich\" {\n a = \"日本 \xF0\x9F\x98\x80\"\n}\n", 1},
      {"a NUL in text", "x {\n a = \"a\0b\"\n}\n"s, 1},
      {"three blocks", "a {}\nb {\n  c = 1\n}\n\nd \"e\" {\n}\n", 3},
      {"a block between general items", "a = 1 + 2\nb {\n c = 1\n}\nd = [for x in y : x]\n", 1},
      // Left to the general way.
      {"interpolation", "x {\n a = \"${a}\"\n}\n", 0},
      {"escaped interpolation", "x {\n a = \"$${a}\"\n}\n", 0},
      {"directive", "x {\n a = \"%{if true}y%{endif}\"\n}\n", 0},
      {"percent sign", "x {\n a = \"100%\"\n}\n", 0},
      {"unicode escape", "x {\n a = \"\\u00e9\"\n}\n", 0},
      {"bad escape", "x {\n a = \"\\q\"\n}\n", 0},
      {"nested block (the inner one is plain)", "x {\n y {\n }\n}\n", 1},
      {"single-line body", "x { a = 1 }\n", 0},
      {"name given twice", "x {\n a = 1\n a = 2\n}\n", 0},
      {"operation", "x {\n a = 1 + 2\n}\n", 0},
      {"traversal after a literal", "x {\n a = true.x\n}\n", 0},
      {"negative number", "x {\n a = -1\n}\n", 0},
      {"variable", "x {\n a = foo\n}\n", 0},
      {"number with a dot after", "x {\n a = 1.\n}\n", 0},
      {"number with a bare exponent", "x {\n a = 1e\n}\n", 0},
      {"list in a list", "x {\n a = [[1]]\n}\n", 0},
      {"for expression", "x {\n a = [for v in w : v]\n}\n", 0},
      {"object", "x {\n a = {}\n}\n", 0},
      {"heredoc", "x {\n a = <<EOT\nhi\nEOT\n}\n", 0},
      {"two blocks on a line", "x {} y {}\n", 0},
      {"unclosed block", "x {\n a = 1\n", 0},
      {"lone CR", "x {\r a = 1\n}\n", 0},
      {"comparison", "x {\n a == 1\n}\n", 0},
      {"name beyond ASCII", "x {\n ä = 1\n}\n", 0},
      {"label name going on beyond ASCII", "x yä {\n}\n", 0},
      {"invalid UTF-8 in text", "x {\n a = \"\xC3\"\n}\n", 0},
      {"block comment", "x {\n /* c */ a = 1\n}\n", 0},
      {"value on the next line", "x {\n a =\n 1\n}\n", 0},
      {"line break between labels", "x \"a\"\n\"b\" {\n}\n", 0},
      {"after an earlier mistake", "a = \nb {\n c = 1\n}\n", 0},
  };
}

std::string rowName(const testing::TestParamInfo<Row>& info) {
  std::string name;
  for (const char* c = info.param.what; *c != '\0'; ++c)
    name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Blocks, Shortcut, testing::ValuesIn(rows()), rowName);

TEST(ShortcutLimits, AttributesBeyondThePlainBodyLimitGoTheGeneralWay) {
  std::string body = "x {\n";
  for (int i = 0; i < 65; ++i) body += "  a" + std::to_string(i) + " = " + std::to_string(i) + "\n";
  size_t taken = 1;
  EXPECT_EQ(test::shortcutDifference(body + "}\n", "plain.hcl", &taken), "");
  EXPECT_EQ(taken, 0u);
}

TEST(ShortcutLimits, AVeryLongListOrManyLabelsGoTheGeneralWay) {
  std::string list = "x {\n  a = [";
  for (int i = 0; i < 5000; ++i) list += "1, ";
  std::string labels = "x";
  for (int i = 0; i < 5000; ++i) labels += " l";
  for (const std::string& text : {list + "]\n}\n", labels + " {\n}\n"}) {
    size_t taken = 1;
    EXPECT_EQ(test::shortcutDifference(text, "plain.hcl", &taken), "");
    EXPECT_EQ(taken, 0u);
  }
}

// A file whose blocks are seldom plain (one in five) stops trying the
// shortcut after a few blocks, and gives the same tree; one where half are
// plain goes on.
TEST(ShortcutLimits, AFileOfFewPlainBlocksStopsTrying) {
  std::string seldom, half;
  for (int i = 0; i < 40; ++i) {
    std::string templated = "b" + std::to_string(i) + " {\n  a = 1\n  t = \"${x}\"\n}\n";
    seldom += templated + templated + templated + templated + "plain {\n}\n";
    half += templated + "plain {\n}\n";
  }
  size_t taken = 0;
  EXPECT_EQ(test::shortcutDifference(seldom, "plain.hcl", &taken), "");
  EXPECT_EQ(taken, 3u);  // of the first 16 blocks tried
  EXPECT_EQ(test::shortcutDifference(half, "plain.hcl", &taken), "");
  EXPECT_EQ(taken, 40u);
}

// A file whose whole tree outgrows its budget is refused at the same place
// either way, so the shortcut builds exactly what the budget counts.
TEST(ShortcutLimits, ATooLargeTreeIsRefusedAtTheSamePlace) {
  std::string text;
  for (int i = 0; text.size() < (size_t{3} << 20); ++i)
    text += "server \"SQL" + std::to_string(i) + "\\\\INST\" {\n  server = \"h" + std::to_string(i) +
            ".corp,1433\"\n  tags = [\"a\", \"b\"]\n  on = true\n}\n";
  size_t taken = 0;
  EXPECT_EQ(test::shortcutDifference(text, "large.hcl", &taken), "");
  EXPECT_GT(taken, 1000u);
  const std::string whole = test::whole(text, "large.hcl");
  EXPECT_NE(whole.find("Configuration too large"), std::string::npos);
}

}  // namespace
}  // namespace hcl
