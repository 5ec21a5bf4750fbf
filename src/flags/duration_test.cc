/*
 * Pins down the accepted duration texts, the exact error messages and the formatted output. The
 * parse table covers signs, fractions, units and both ends of the 64-bit range. The format table
 * is used twice: each value must give its text, and that text must parse back to the same value.
 */
#include "flags/duration.h"

#include <gtest/gtest.h>

#include <limits>

namespace flags {
namespace {

using std::chrono::nanoseconds;

// The two ends of the nanosecond count, used in both tables to catch overflow at the limits.
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

// Each row: text → nanoseconds, or the whole error text.
TEST(ParseDuration, Texts) {
  struct Case {
    std::string text;
    int64_t want;
    // Empty means the text must parse to `want`; otherwise `want` is not looked at.
    std::string error;
  };
  // Several rows sit right at a limit: 2562047h47m16.854775807s is the highest value, and 47m17s
  // in its place is refused. The 22-digit fraction has more digits than 64 bits hold and still
  // yields 123456 ns. "1s2" fails on its second number, which shows that an error late in the text
  // discards what was already added up.
  const Case cases[] = {
      {"0", 0, ""},
      {"-0", 0, ""},
      {"+0", 0, ""},
      {"0s", 0, ""},
      {"300ms", 300'000'000, ""},
      {"-1.5h", -5'400'000'000'000, ""},
      {"+2h45m", 9'900'000'000'000, ""},
      {"1h2m3s4ms5us6ns", 3'723'004'005'006, ""},
      {"1\xc2\xb5s", 1'000, ""},
      {"1.s", 1'000'000'000, ""},
      {".5s", 500'000'000, ""},
      {"1.000000001s", 1'000'000'001, ""},
      {"0.1234567891234567891234ms", 123'456, ""},
      {"90s", 90'000'000'000, ""},
      {"9223372036854775807ns", kMax, ""},
      {"-9223372036854775808ns", kMin, ""},
      {"2562047h47m16.854775807s", kMax, ""},
      {"", 0, R"(invalid duration "")"},
      {"-", 0, R"(invalid duration "-")"},
      {".s", 0, R"(invalid duration ".s")"},
      {"abc", 0, R"(invalid duration "abc")"},
      {"1", 0, R"(missing unit in duration "1")"},
      {"1s2", 0, R"(missing unit in duration "1s2")"},
      {"3x", 0, R"(unknown unit "x" in duration "3x")"},
      {"1 s", 0, R"(unknown unit " s" in duration "1 s")"},
      {"5S", 0, R"(unknown unit "S" in duration "5S")"},
      // Greek small letter mu, which looks like the micro sign but is not a unit.
      {"1\xce\xbcs", 0, "unknown unit \"\xce\xbcs\" in duration \"1\xce\xbcs\""},
      {"9223372036854775808ns", 0, R"(invalid duration "9223372036854775808ns")"},
      {"-9223372036854775809ns", 0, R"(invalid duration "-9223372036854775809ns")"},
      {"2562048h", 0, R"(invalid duration "2562048h")"},
      {"2562047h47m17s", 0, R"(invalid duration "2562047h47m17s")"},
      {"99999999999999999999h", 0, R"(invalid duration "99999999999999999999h")"},
  };
  for (const auto& c : cases) {
    auto got = parseDuration(c.text);
    if (c.error.empty()) {
      // ASSERT ends the test here, because the next line reads the value out of the result.
      ASSERT_TRUE(got.ok()) << c.text << ": " << got.error().text();
      EXPECT_EQ(got->count(), c.want) << c.text;
    } else {
      ASSERT_FALSE(got.ok()) << c.text << " gave " << got->count();
      EXPECT_EQ(got.error().text(), c.error);
    }
  }
}

TEST(FormatDuration, Texts) {
  struct Case {
    int64_t ns;
    std::string want;
  };
  // Neighbouring rows mark where the form changes: 999 ns against 1'000 ns, and 999'999'999 ns,
  // still in milliseconds, against one second. kMin checks that the lowest value is formatted
  // without overflowing.
  const Case cases[] = {
      {0, "0s"},
      {1, "1ns"},
      {999, "999ns"},
      {1'000, "1\xc2\xb5s"},
      {1'500, "1.5\xc2\xb5s"},
      {1'500'000, "1.5ms"},
      {500'000'000, "500ms"},
      {999'999'999, "999.999999ms"},
      {1'000'000'000, "1s"},
      {1'500'000'000, "1.5s"},
      {60'000'000'000, "1m0s"},
      {90'000'000'000, "1m30s"},
      {3'600'000'000'000, "1h0m0s"},
      {9'900'000'000'000, "2h45m0s"},
      {3'600'000'000'001, "1h0m0.000000001s"},
      {-1'500'000'000, "-1.5s"},
      {-1, "-1ns"},
      {kMax, "2562047h47m16.854775807s"},
      {kMin, "-2562047h47m16.854775808s"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatDuration(nanoseconds(c.ns)), c.want) << c.ns;
    // Every text form reads back as the same value.
    auto back = parseDuration(c.want);
    // Reading back works for kMin too, since the parser allows a magnitude of 2^63 after "-".
    ASSERT_TRUE(back.ok()) << c.want;
    EXPECT_EQ(back->count(), c.ns) << c.want;
  }
}

}  // namespace
}  // namespace flags
