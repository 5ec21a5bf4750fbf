#include "hcl/pos.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/unicode.h"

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
      {"\xFF\xFE"
       "a",
       2, "f:1,3-3"},
  };
  for (const auto& c : cases) EXPECT_EQ(Source("f", c.text).range(c.byte, c.byte).text(), c.want) << c.text;
}

// On lines long enough to be counted on from marks inside them, every byte
// still gets the columns that counting from the line's start gives: pieces
// of several code points (and invalid bytes) fall across every mark.
TEST(SourceRange, LongLinesCountAsFromTheirStart) {
  const std::vector<std::string> pieces = {
      "\U0001F469\u200D\U0001F4BB",
      "e\u0301",
      "\U0001F1E9\U0001F1EA\U0001F1EB",
      "\xFF\xC3",
      "\u0436\u0301\u0301",
      "ab",
      "\r",
      "\t",
      "\U0001F44D\U0001F3FD",
  };
  std::string text = "x = 1\n";
  for (size_t i = 0; text.size() < 5000; ++i) text += pieces[(i * 5) % pieces.size()];
  text += "\r\n";
  for (size_t i = 0; text.size() < 9000; ++i) text += pieces[(i * 7) % pieces.size()];
  Source source("f", text);
  uint32_t line = 1;
  size_t lineStart = 0;
  for (uint32_t b = 0; b <= text.size(); ++b) {
    if (b > 0 && text[b - 1] == '\n') {
      ++line;
      lineStart = b;
    }
    std::string_view before = std::string_view(text).substr(lineStart, b - lineStart);
    Pos want{line, static_cast<uint32_t>(base::graphemeCount(before) + 1), b};
    ASSERT_EQ(source.pos(b), want) << "byte " << b;
    ASSERT_EQ(source.codePointColumn(b), base::runeCount(before) + 1) << "byte " << b;
  }
}

}  // namespace
}  // namespace hcl
