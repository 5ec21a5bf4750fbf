#include "hcl/pos.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hcl {
namespace {

// A source asked for many positions in any order gives each span the same
// range as a fresh source asked for that span alone. The texts put clusters
// of several code points next to ASCII, across CRLF line ends, at line
// starts and beside invalid bytes.
TEST(SourceRange, SameWhateverWasAskedBefore) {
  const std::vector<std::string> texts = {
      "a + b + c",
      "a = @\u0301 @",
      "\"\u0301x\" + 1 + \"e\u0301\" + true",
      "x\r\ny \u00e9\u0301 z\n\u0301\n\U0001F1E9\U0001F1EA\U0001F1EB + 1",
      "\t\"\xEF\xBC\xA1\" && \"b\u200D\" && 1\n",
      "\U0001F469\u200D\U0001F4BB \U0001F44D\U0001F3FD x\xFF\u0301\xC3 y\r\r\n\tz",
  };
  for (const auto& text : texts) {
    auto size = static_cast<uint32_t>(text.size());
    std::vector<Span> spans;
    for (uint32_t s = 0; s <= size + 1; ++s)
      for (uint32_t e = s; e <= size + 1; e += 3) spans.push_back(Span{s, e});
    std::vector<std::vector<Span>> orders = {spans, {spans.rbegin(), spans.rend()}, {}};
    for (size_t i = 0; i < spans.size(); ++i) orders[2].push_back(spans[(i * 7919) % spans.size()]);
    for (const auto& order : orders) {
      Source shared("r.hcl", text);
      for (const Span& s : order)
        ASSERT_EQ(shared.range(s).text(), Source("r.hcl", text).range(s).text())
            << text << " @" << s.start << "-" << s.end;
    }
  }
}

// Columns count grapheme clusters; an invalid byte is a column of its own.
TEST(SourceRange, Columns) {
  struct Case {
    std::string text;
    uint32_t byte;
    std::string want;
  };
  const Case cases[] = {
      {"a = @\u0301 @", 8, "f:1,7-7"},
      {"\U0001F469\u200D\U0001F4BB x", 12, "f:1,3-3"},
      {"\U0001F1E9\U0001F1EA\U0001F1EB x", 12, "f:1,3-3"},
      {"a\r\nb", 3, "f:2,1-1"},
      {"a\r\nb", 2, "f:1,3-3"},
      {"\t\tx", 2, "f:1,3-3"},
      {"\xFF\xFE" "a", 2, "f:1,3-3"},
  };
  for (const auto& c : cases) EXPECT_EQ(Source("f", c.text).range(c.byte, c.byte).text(), c.want) << c.text;
}

}  // namespace
}  // namespace hcl
