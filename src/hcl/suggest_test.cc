#include "hcl/suggest.h"

#include <gtest/gtest.h>

namespace hcl {
namespace {

TEST(EditDistance, CountsCharactersNotBytes) {
  struct Case {
    std::string a, b;
    size_t want;
  };
  const Case cases[] = {
      {"", "", 0},
      {"", "endif", 5},
      {"kitten", "sitting", 3},
      {"endfro", "endfor", 2},
      {"caf\xc3\xa9", "cafe", 1},     // one code point of two bytes
      {"\xf0\x9f\x98\x80x", "x", 1},  // one code point of four bytes
      {"a\xff", "a\xfe", 1},          // two different stray bytes differ
      {"a\xff", "a\xff", 0},
      {"\xff", "\xc3\xbf", 1},  // a stray byte is not the code point of its value
  };
  for (const auto& c : cases) {
    EXPECT_EQ(editDistance(c.a, c.b), c.want) << c.a << " / " << c.b;
    EXPECT_EQ(editDistance(c.b, c.a), c.want) << c.b << " / " << c.a;
  }
}

TEST(SuggestName, NamesTheFirstCloseCandidate) {
  struct Case {
    std::string given;
    std::vector<std::string> candidates;
    std::string want;
  };
  const Case cases[] = {
      {"fi", {"if", "for", "else", "endif", "endfor"}, " Did you mean \"if\"?"},
      {"endfro", {"if", "for", "else", "endif", "endfor"}, " Did you mean \"endfor\"?"},
      {"ab", {"abcd", "abc"}, " Did you mean \"abcd\"?"},  // the first close one, not the closest
      {"sevrer", {"server", "service"}, " Did you mean \"server\"?"},
      {"zzzzzz", {"server", "service"}, ""},
      {"ab", {"abcde"}, ""},
      {"ab", {"abcd"}, " Did you mean \"abcd\"?"},
      {"x", {}, ""},
      // Only double quotes and backslashes are escaped in the name.
      {"a\"", {"a\"b"}, " Did you mean \"a\\\"b\"?"},
      {"a\n", {"a\nb"}, " Did you mean \"a\nb\"?"},
  };
  for (const auto& c : cases) EXPECT_EQ(suggestName(c.given, c.candidates), c.want) << c.given;
}

}  // namespace
}  // namespace hcl
