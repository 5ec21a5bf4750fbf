/*
 * Pins down the escaping of quote() in both modes and of appendControlsEscaped() with and without
 * kept lines. Each test is a table of inputs and exact outputs, covering ASCII controls, invisible
 * characters, and stray or cut-off UTF-8 bytes.
 */
#include "base/quote.h"

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(Quote, EscapesWhatIsNotPrintable) {
  struct Case {
    std::string in, want;
  };
  // The string with a NUL inside needs its length, 13, given, or it would end at the NUL.
  // "no\xc2\xa0" and "break" are separate literals because the "b" would otherwise be read as
  // another hex digit of the escape.
  const Case cases[] = {
      {"", R"("")"},
      {"plain text", R"("plain text")"},
      {"say \"hi\" \\ bye", R"("say \"hi\" \\ bye")"},
      {"a\nb\tc\rd\a\b\f\v", R"("a\nb\tc\rd\a\b\f\v")"},
      {std::string("nul\0esc\x1b del\x7f", 13), R"("nul\x00esc\x1b del\x7f")"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\""},
      {"no\xc2\xa0"
       "break",
       R"("no\u00a0break")"},
      {"zw\xe2\x80\x8bsp", R"("zw\u200bsp")"},
      {"private\xf3\xb0\x80\x80", R"("private\U000f0000")"},
      {"bad\xff\xc3", R"("bad\xff\xc3")"},
      {"C:\\cfg\\a.hcl", R"("C:\\cfg\\a.hcl")"},
      {"a.hcl", R"("a.hcl")"},
      {"tab\there\n\r\a\b\f\v", R"("tab\there\n\r\a\b\f\v")"},
      {"\x1b[31m", R"("\x1b[31m")"},
      {"\xe2\x82", R"("\xe2\x82")"},         // cut-off sequence
      {"\xef\xbf\xbd", "\"\xef\xbf\xbd\""},  // U+FFFD itself prints
      {"bom\xef\xbb\xbf", R"("bom\ufeff")"},
      {"\xc2\x85", R"("\u0085")"},
      {"\xf3\xa0\x80\x81", R"("\U000e0001")"},
  };
  for (const auto& c : cases) EXPECT_EQ(quote(c.in), c.want) << c.in;
}

// Only double quotes and backslashes get a backslash; controls, stray bytes
// and invisible characters stay as they are.
TEST(Quote, EscapingNothingMoreKeepsEveryOtherByte) {
  struct Case {
    std::string in, want;
  };
  // Nine bytes go in and eleven come out: the controls stay raw and only the surrounding quotes
  // are added.
  const Case cases[] = {
      {"", R"("")"},
      {"say \"hi\" \\ bye", R"("say \"hi\" \\ bye")"},
      {std::string("a\nb\0\x1b[2J\x7f", 9), std::string("\"a\nb\0\x1b[2J\x7f\"", 11)},
      {"bad\xff\xc3 \xc2\x85 zw\xe2\x80\x8bsp caf\xc3\xa9", "\"bad\xff\xc3 \xc2\x85 zw\xe2\x80\x8bsp caf\xc3\xa9\""},
      {"C:\\cfg\\\"x\"", R"("C:\\cfg\\\"x\"")"},
  };
  for (const auto& c : cases) EXPECT_EQ(quote(c.in, Escape::Nothing), c.want) << c.in;
}

// Only control characters change; everything a user can read stays. With
// KeepLines a line feed and a tab stay too, and nothing else changes.
TEST(ControlsEscaped, EscapesControlsAndNothingElse) {
  struct Case {
    std::string in, want, wantKeepingLines;
  };
  // The second column escapes every control, the third keeps line feeds and tabs. A carriage
  // return is escaped in both, so "\r\n" keeps only its line feed in the third. Stray bytes part
  // at 0x9F: \x9b is escaped, while \xe9 and \xff stay.
  const Case cases[] = {
      {"", "", ""},
      {"plain \"text\" C:\\cfg\\a.hcl", "plain \"text\" C:\\cfg\\a.hcl", "plain \"text\" C:\\cfg\\a.hcl"},
      {"caf\xc3\xa9 \xce\xbb \xe2\x82\xac \xf0\x9f\x98\x80 \xe2\x80\x94",
       "caf\xc3\xa9 \xce\xbb \xe2\x82\xac \xf0\x9f\x98\x80 \xe2\x80\x94",
       "caf\xc3\xa9 \xce\xbb \xe2\x82\xac \xf0\x9f\x98\x80 \xe2\x80\x94"},
      {"no\xc2\xa0"
       "break zw\xe2\x80\x8bsp bom\xef\xbb\xbf",
       "no\xc2\xa0"
       "break zw\xe2\x80\x8bsp bom\xef\xbb\xbf",
       "no\xc2\xa0"
       "break zw\xe2\x80\x8bsp bom\xef\xbb\xbf"},
      {"\x1b]0;PWNED\x07 x", R"(\x1b]0;PWNED\a x)", R"(\x1b]0;PWNED\a x)"},
      {"\x1b[31mred\x1b[0m", R"(\x1b[31mred\x1b[0m)", R"(\x1b[31mred\x1b[0m)"},
      {"a\nb\tc\rd\a\b\f\v", R"(a\nb\tc\rd\a\b\f\v)",
       "a\nb\tc"
       R"(\rd\a\b\f\v)"},
      {"x.\n\nThis\r\n", R"(x.\n\nThis\r\n)",
       "x.\n\nThis"
       R"(\r)"
       "\n"},
      {std::string("nul\0del\x7f", 8), R"(nul\x00del\x7f)", R"(nul\x00del\x7f)"},
      {"csi\xc2\x9b"
       "2J nel\xc2\x85 pad\xc2\x80",
       R"(csi\u009b2J nel\u0085 pad\u0080)", R"(csi\u009b2J nel\u0085 pad\u0080)"},
      {"stray\x9b"
       "2J",
       R"(stray\x9b2J)", R"(stray\x9b2J)"},
      {"latin1 caf\xe9 \xff\xc3", "latin1 caf\xe9 \xff\xc3", "latin1 caf\xe9 \xff\xc3"},
      // The lead byte is left, the stray 0x80 escaped.
      {"cut\xe2\x80",
       "cut\xe2"
       R"(\x80)",
       "cut\xe2"
       R"(\x80)"},
  };
  for (const auto& c : cases) {
    // Text already in the string shows that the function appends and leaves what was there alone.
    std::string out = "kept:";
    appendControlsEscaped(out, c.in);
    // The input is shown through quote(), so a failing case does not send raw control characters
    // to the terminal.
    EXPECT_EQ(out, "kept:" + c.want) << quote(c.in);
    out = "kept:";
    appendControlsEscaped(out, c.in, Controls::KeepLines);
    EXPECT_EQ(out, "kept:" + c.wantKeepingLines) << quote(c.in);
  }
}

}  // namespace
}  // namespace base
