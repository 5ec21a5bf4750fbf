/*
 * Feeds the configuration parser inputs of hundreds of kilobytes to about five megabytes and
 * compares its report with the exact text expected, position included. One table nests each kind
 * of construct past the depth limit; the other holds very long tokens, junk bytes and texts whose
 * tree outgrows its memory limit. A last input of mixed bytes is checked only for having errors
 * and for a bounded number of them.
 */
#include <gtest/gtest.h>

#include <string>

#include "hcl/limits.h"
#include "hcl/syntax/parser.h"

namespace hcl::syntax {
namespace {

std::string repeat(std::string_view s, size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

// Written out here rather than taken from the parser, so a change to the wording or to the limits
// it quotes fails the tests until this text is changed too.
const std::string kTooLarge =
    "Configuration too large; The syntax tree of this file needs more memory than the reader allows (12 MiB and 7 "
    "times the file's size). Long expressions (chains of operators, templates of many parts, long lists) are the "
    "usual cause.";

const std::string kTooDeep =
    "Nesting too deep; Blocks, brackets, parentheses and templates may be nested at most 1000 levels deep.";

// Hostile or broken input ends in a report, never a crash, hang or stack
// overflow. Each input is large enough that quadratic work would show.
TEST(BadInput, DeepNesting) {
  struct Case {
    std::string input;
    std::string want;
  };
  const Case cases[] = {
      {"a = " + repeat("[", 100000), "f.hcl:1,1005-1006: " + kTooDeep},
      {"a = " + repeat("(", 100000) + "1" + repeat(")", 100000), "f.hcl:1,1005-1006: " + kTooDeep},
      {"a = " + repeat("{a = ", 100000), "f.hcl:1,5001-5002: " + kTooDeep},
      {"a = " + repeat("-", 100000) + "1\n", "f.hcl:1,1005-1006: " + kTooDeep},
      {"a = " + repeat("\"${", 100000), "f.hcl:1,1505-1506: " + kTooDeep},
      {"a = \"" + repeat("%{if x}", 100000) + "\"\n", "f.hcl:1,6992-6999: " + kTooDeep},
      {"a = x" + repeat("[*]", 100000) + "\n", "f.hcl:1,3006-3007: " + kTooDeep},
      {repeat("b {\n", 100000), "f.hcl:1001,3-4: " + kTooDeep},
  };
  for (const auto& c : cases) {
    Parsed p = parseConfig(c.input, "f.hcl");
    EXPECT_EQ(p.diags.text(), c.want) << c.input.substr(0, 20);
  }
}

TEST(BadInput, LongLinesAndGarbage) {
  struct Case {
    std::string input;
    std::string want;
  };
  const size_t big = 5'000'000;
  std::string garbage;
  // As 7919 is odd, any 256 steps in a row give each byte value once; the mix is the same on every
  // run, so a failure can be repeated.
  for (size_t i = 0; i < 300000; ++i) garbage += static_cast<char>((i * 7919 + 13) % 256);
  // The unterminated string is reported at column 5000006, just past five leading characters and
  // five million others. The positions of the "too large" reports depend on how much memory the
  // nodes take, so resizing a node can move them.
  const Case cases[] = {
      {"a = \"" + std::string(big, 'x') + "\"\n", "no diagnostics"},
      {"a = " + std::string(big, '1') + "\n", "no diagnostics"},
      {"a = \"" + std::string(big, 'x'),
       "f.hcl:1,5000006-5000006: Unterminated template string; No closing marker "
       "was found for the string."},
      {"# " + std::string(big, '\xFF') + "\na = 1\n", "no diagnostics"},
      {"a = 1\n" + std::string(big, '\xFF'),
       "f.hcl:2,1-2: Invalid character encoding; All input files must be UTF-8 encoded. Ensure that UTF-8 encoding is "
       "selected in your editor., and 1 other diagnostic(s)"},
      {"a = " + repeat("@", big),
       "f.hcl:1,5-6: Invalid character; This character is not used within the language., and 1000 other "
       "diagnostic(s)"},
      {"a = " + std::string(big, '\0'),
       "f.hcl:1,5-6: Invalid character; This character is not used within the language., and 1000 other "
       "diagnostic(s)"},
      {"a = 1 " + repeat("/* ", big / 3),
       "f.hcl:1,8-9: Invalid expression; Expected the start of an expression, but found an invalid expression "
       "token."},
      {repeat("a = 1\n", 300'000),
       "f.hcl:2,1-2: Attribute redefined; The argument \"a\" was already set at f.hcl:1,1-2. Each argument may be set "
       "only once., and 999 other diagnostic(s)"},
      // A tree this large for so short a text is refused as soon as it is too large.
      {"a = <<EOT\n" + repeat("${x}\n", 300'000), "f.hcl:53079,3-4: " + kTooLarge},
      {"a = 1" + repeat("+1", 1'000'000) + "\n", "f.hcl:1,276933-276934: " + kTooLarge},
      {"a = \"" + repeat("${1}", 1'000'000) + "\"\n", "f.hcl:1,614917-614918: " + kTooLarge},
  };
  for (const auto& c : cases) {
    Parsed p = parseConfig(c.input, "f.hcl");
    // Only the first 20 bytes name the failing case, which keeps megabytes of input out of that
    // label.
    EXPECT_EQ(p.diags.text(), c.want) << c.input.substr(0, 20);
  }
  // Random bytes: whatever the report says, it comes back.
  Parsed p = parseConfig(garbage, "f.hcl");
  EXPECT_TRUE(p.diags.hasErrors());
  EXPECT_LE(p.diags.size(), 2 * limits::kMaxDiagnostics);
}

}  // namespace
}  // namespace hcl::syntax
