#include "base/quote.h"

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(Quote, EscapesWhatIsNotPrintable) {
  struct Case {
    std::string in, want;
  };
  const Case cases[] = {
      {"", R"("")"},
      {"plain text", R"("plain text")"},
      {"say \"hi\" \\ bye", R"("say \"hi\" \\ bye")"},
      {"a\nb\tc\rd\a\b\f\v", R"("a\nb\tc\rd\a\b\f\v")"},
      {std::string("nul\0esc\x1b del\x7f", 13), R"("nul\x00esc\x1b del\x7f")"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\""},
      {"no\xc2\xa0" "break", R"("no\u00a0break")"},
      {"zw\xe2\x80\x8bsp", R"("zw\u200bsp")"},
      {"private\xf3\xb0\x80\x80", R"("private\U000f0000")"},
      {"bad\xff\xc3", R"("bad\xff\xc3")"},
      {"C:\\cfg\\a.hcl", R"("C:\\cfg\\a.hcl")"},
      {"a.hcl", R"("a.hcl")"},
      {"tab\there\n\r\a\b\f\v", R"("tab\there\n\r\a\b\f\v")"},
      {"\x1b[31m", R"("\x1b[31m")"},
      {"\xe2\x82", R"("\xe2\x82")"},                                     // cut-off sequence
      {"\xef\xbf\xbd", "\"\xef\xbf\xbd\""},                                // U+FFFD itself prints
      {"bom\xef\xbb\xbf", R"("bom\ufeff")"},
      {"\xc2\x85", R"("\u0085")"},
      {"\xf3\xa0\x80\x81", R"("\U000e0001")"},
  };
  for (const auto& c : cases) EXPECT_EQ(quote(c.in), c.want) << c.in;
}

}  // namespace
}  // namespace base
