#include "connstr/escape.h"

#include <gtest/gtest.h>

#include <string>

namespace connstr {
namespace {

// Every ASCII punctuation character, the space first.
constexpr char kPunct[] = R"( !"#$%&'()*+,-./:;<=>?@[\]^_`{|}~)";

TEST(Escape, KeepsEachPartsOwnBytes) {
  struct Case {
    UrlPart part;
    std::string in;
    std::string want;
  };
  const std::string alnum = "ABCXYZabcxyz0189";
  const Case cases[] = {
      {UrlPart::Query, kPunct,
       "+%21%22%23%24%25%26%27%28%29%2A%2B%2C-.%2F%3A%3B%3C%3D%3E%3F%40%5B%5C%5D%5E_%60%7B%7C%7D~"},
      {UrlPart::UserInfo, kPunct, "%20%21%22%23$%25&%27%28%29%2A+,-.%2F%3A;%3C=%3E%3F%40%5B%5C%5D%5E_%60%7B%7C%7D~"},
      {UrlPart::Host, kPunct, R"(%20!"%23$%25&'()*+,-.%2F:;<=>%3F%40[%5C]%5E_%60%7B%7C%7D~)"},
      {UrlPart::Path, kPunct, "%20%21%22%23$%25&%27%28%29%2A+,-./:;%3C=%3E%3F@%5B%5C%5D%5E_%60%7B%7C%7D~"},
      {UrlPart::Query, alnum, alnum},
      {UrlPart::UserInfo, alnum, alnum},
      {UrlPart::Host, alnum, alnum},
      {UrlPart::Path, alnum, alnum},
      {UrlPart::Query, "", ""},
      // Non-ASCII text byte by byte in its UTF-8 form, upper-case digits.
      {UrlPart::Query, "\u00e9\u20ac", "%C3%A9%E2%82%AC"},
      {UrlPart::Host, "d\u00e9", "d%C3%A9"},
      // Control bytes, NUL and bytes that are not UTF-8.
      {UrlPart::Path, std::string("\t\n\x7f\0\xff", 5), "%09%0A%7F%00%FF"},
      {UrlPart::UserInfo, "a  b", "a%20%20b"},
      {UrlPart::Query, "a  b", "a++b"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(escape(c.in, c.part), c.want) << "part " << static_cast<int>(c.part) << " input \"" << c.in << "\"";
  }
}

}  // namespace
}  // namespace connstr
