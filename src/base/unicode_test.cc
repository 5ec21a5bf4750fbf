#include "base/unicode.h"

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(Unicode, GraphemeCount) {
  struct Case {
    std::string in;
    size_t want;
  };
  const Case cases[] = {
      {"", 0},
      {"abc", 3},
      {"e\xCC\x81", 1},                         // e + combining acute
      {"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", 1},  // thumbs up + skin tone
      {"\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA", 1},  // regional indicator pair
      {"a\xFF"
       "b",
       3},  // invalid byte counts alone
      {"\r\n", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(graphemeCount(c.in), c.want) << c.in;
}

TEST(Unicode, CaseAndSpace) {
  EXPECT_EQ(toLower("SQL01\\PROD \xC3\x84\xCE\xA3"), "sql01\\prod \xC3\xA4\xCF\x83");
  EXPECT_EQ(trimSpace("\xE3\x80\x80 \t x y \xC2\xA0\n"), "x y");
  EXPECT_EQ(trimSpace(" \xFF "), "\xFF");
  EXPECT_EQ(caseFold("Stra\xC3\x9F"
                     "E"),
            "stra\xC3\x9F"
            "e");  // simple folding keeps sharp s
}

TEST(Unicode, GraphemeStarts) {
  struct Case {
    std::string in;
    std::vector<size_t> want;
  };
  const Case cases[] = {
      {"", {0}},
      {"ab", {0, 1, 2}},
      {"e\xCC\x81x", {0, 3, 4}},                         // e + combining acute, then x
      {"\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA!", {0, 8, 9}},  // regional indicator pair
      {"a\xFF\xCC\x81", {0, 1, 2, 4}},                   // invalid byte alone; the mark after it too
      {"\r\nz", {0, 2, 3}},
  };
  for (const auto& c : cases) EXPECT_EQ(graphemeStarts(c.in), c.want) << c.in;
}

TEST(Unicode, Upper) {
  EXPECT_EQ(toUpper("stra\xC3\x9F"
                    "e \xC3\xA4\xCF\x83 a\xFF"),
            "STRA\xC3\x9F"
            "E \xC3\x84\xCE\xA3 A\xFF");
}

TEST(Unicode, Nfc) {
  EXPECT_EQ(nfc("e\xCC\x81"), "\xC3\xA9");
  EXPECT_EQ(nfc("a\xFF"), "a\xFF");
  EXPECT_EQ(nfc(std::string("a\0b", 3)), std::string("a\0b", 3));
}

}  // namespace
}  // namespace base
