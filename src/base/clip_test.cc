/*
 * Checks that clipping counts characters, not bytes, and that the marker appears only when
 * something was cut.
 */
#include "base/clip.h"

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(Clip, CutsLongValuesAtACharacterAndSaysSo) {
  struct Case {
    std::string text;
    size_t limit;
    std::string want;
  };
  // The accented text is 8 characters in 12 bytes; a limit of 3 keeps its first 5 bytes.
  const Case cases[] = {
      {"", 4, ""},
      {"abcd", 4, "abcd"},
      {"abcde", 4, "abcd\xE2\x80\xA6 (5 characters)"},
      {"\xC3\xA9t\xC3\xA9 d\xC3\xA9j\xC3\xA0", 3,
       "\xC3\xA9t\xC3\xA9\xE2\x80\xA6 (8 characters)"},  // never inside a character
      {"ab\xFF\xFE"
       "cd",
       3, "ab\xFF\xE2\x80\xA6 (6 characters)"},  // a stray byte counts as one
      {std::string(100000000, 'x'), kShownChars, std::string(kShownChars, 'x') + "\xE2\x80\xA6 (100000000 characters)"},
  };
  // Only 20 bytes are shown on failure, because one text is huge.
  for (const auto& c : cases) EXPECT_EQ(clipped(c.text, c.limit), c.want) << c.text.substr(0, 20);
  EXPECT_EQ(clipText("abcde", 2), "ab");
  EXPECT_EQ(clipMarker("ab", 2), "");
}

}  // namespace
}  // namespace base
