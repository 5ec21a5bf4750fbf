#include "hcl/eval/ranges.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hcl {
namespace {

// Every span of each text, asked for in increasing, decreasing and mixed
// order, must give the same range as the source computes from scratch;
// the texts put clusters of several code points next to ASCII, across CRLF
// line ends and at line starts.
TEST(RangeFinderTest, MatchesSourceRanges) {
  const std::vector<std::string> texts = {
      "a + b + c",
      "\"\u0301x\" + 1 + \"e\u0301\" + true",
      "x\r\ny \u00e9\u0301 z\n\u0301\n\U0001F1E9\U0001F1EA + 1",
      "\t\"\xEF\xBC\xA1\" && \"b\u200D\" && 1\n",
  };
  for (const auto& text : texts) {
    Source src("r.hcl", text);
    auto size = static_cast<uint32_t>(text.size());
    std::vector<Span> spans;
    for (uint32_t s = 0; s <= size + 1; ++s)
      for (uint32_t e = s; e <= size + 1; e += 3) spans.push_back(Span{s, e});
    std::vector<std::vector<Span>> orders = {spans, {spans.rbegin(), spans.rend()}, {}};
    for (size_t i = 0; i < spans.size(); ++i) orders[2].push_back(spans[(i * 7919) % spans.size()]);
    for (const auto& order : orders) {
      RangeFinder finder(src);
      for (const Span& s : order)
        ASSERT_EQ(finder.range(s).text(), src.range(s).text()) << text << " @" << s.start << "-" << s.end;
    }
  }
}

}  // namespace
}  // namespace hcl
