/*
 * Checks, from tables of input and wanted bytes, how a string is written as a quoted HCL literal
 * and which text that literal stands for. The first table drives quotedString, which adds quotes
 * and escapes; the second drives normalText, which composes characters and replaces invalid bytes
 * alike but leaves quotes, backslashes and ${ as they are. A failing row does not stop the rows
 * after it.
 */
#include "hcl/write/quote.h"

#include <gtest/gtest.h>

namespace hcl::write {
namespace {

TEST(Quoted, EscapesForTheNativeSyntax) {
  struct Case {
    std::string in;
    std::string want;
  };
  // The delimiter q is needed because a plain raw string would end at the )" of "Sales (primary)".
  // The NUL row passes its length, 8, or the string would stop at \0.
  const Case cases[] = {
      {"", R"q("")q"},
      {"Sales (primary)", R"q("Sales (primary)")q"},
      {"a\\b\"c", R"q("a\\b\"c")q"},
      {"two\nlines\r\tend", R"q("two\nlines\r\tend")q"},
      {"50%{x}", R"q("50%%{x}")q"},
      {"$5 and ${x}", R"q("$5 and $${x}")q"},
      {"$$${x} %% $ %", R"q("$$$${x} %% $ %")q"},  // only the introducer right before "{" doubles
      {"end${", R"q("end$${")q"},
      {"{$}", R"q("{$}")q"},
      {"e\xCC\x81t\xC3\xA9", "\"\xC3\xA9t\xC3\xA9\""},  // decomposed é composed, composed kept
      {"no\xC2\xA0"
       "break",
       R"q("no\u00a0break")q"},  // no-break space
      {std::string("nul\0bel\x07", 8), R"q("nul\u0000bel\u0007")q"},
      {"del\x7F", R"q("del\u007f")q"},
      {"ls\xE2\x80\xA8ps\xE2\x80\xA9", R"q("ls\u2028ps\u2029")q"},             // line and paragraph separators
      {"zw\xE2\x80\x8Bj", R"q("zw\u200bj")q"},                                 // format character
      {"pua\xEE\x80\x80", R"q("pua\ue000")q"},                                 // private use
      {"\xF3\xB0\x80\x80", R"q("\U000f0000")q"},                               // supplementary private use
      {"un\xCD\xB8", R"q("un\u0378")q"},                                       // unassigned
      {"\xF0\x9F\x98\x80 \xE2\x82\xAC", "\"\xF0\x9F\x98\x80 \xE2\x82\xAC\""},  // symbols copied
      {"bad\xFF\xFE!", "\"bad\xEF\xBF\xBD\xEF\xBF\xBD!\""},                    // one U+FFFD per invalid byte
      {"cut\xE2\x82", "\"cut\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // encoded surrogate is invalid
  };
  for (const auto& c : cases) EXPECT_EQ(quotedString(c.in), c.want) << c.in;
}

TEST(NormalText, IsWhatTheQuotedFormStandsFor) {
  struct Case {
    std::string in;
    std::string want;
  };
  // In the last row A and U+030A compose to C3 85, and the lone FF becomes EF BF BD.
  const Case cases[] = {
      {"plain \"ascii\" \\ ${x}", "plain \"ascii\" \\ ${x}"},
      {"e\xCC\x81", "\xC3\xA9"},
      {"A\xCC\x8A\xFF", "\xC3\x85\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) EXPECT_EQ(normalText(c.in), c.want) << c.in;
}

}  // namespace
}  // namespace hcl::write
