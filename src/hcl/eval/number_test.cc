/*
 * Pins down decimal numbers through their printed text, which shows rounding, trimmed zeros and
 * the sign of zero all at once. Tables of inputs and expected texts cover parsing, arithmetic and
 * comparison, and single checks cover the edges of the integer and double ranges. The expected
 * strings depend on a limit of 100 kept digits, so a change of that limit changes them too.
 */
#include "hcl/eval/number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "hcl/eval/value.h"

namespace hcl {
namespace {

// Failure becomes a text as well, so accepted and refused inputs share one table.
std::string parsed(const std::string& s) {
  auto n = Number::parse(s);
  return n ? n->text() : "invalid";
}

// The rounding rows each have 101 significant digits ending in 5, an exact tie. A kept part ending
// in 0 is even and stays, one ending in 1 goes up to 2, and 100 nines carry all the way to 1. The
// same length as an integer is refused instead.
TEST(NumberTest, ParseKeepsTheExactDecimalValue) {
  struct Case {
    std::string in, want;
  } cases[] = {
      {"0", "0"},
      {"-0", "-0"},
      {"1.50", "1.5"},
      {"1e40", "1" + std::string(40, '0')},
      {"1.5e-3", "0.0015"},
      {"12.5E+2", "1250"},
      {"0012.3400", "12.34"},
      {".5", "0.5"},
      {"+7", "7"},
      {"123456789012345678901234567890.000000000000000000000000000001",
       "123456789012345678901234567890.000000000000000000000000000001"},
      {"1e-20000", "0"},  // below the smallest kept magnitude
      {"1e20000", "invalid"},
      {std::string(101, '9'), "invalid"},  // an integer that cannot be kept exactly
      // A fraction with too many digits is rounded half to even.
      {"1." + std::string(99, '0') + "5", "1"},
      {"1." + std::string(98, '0') + "15", "1." + std::string(98, '0') + "2"},
      {"0." + std::string(100, '9') + "5", "1"},
      {"", "invalid"},
      {"1.", "1"},
      {"e5", "invalid"},
      {"1e", "invalid"},
      {"1e+", "invalid"},
      {"1x", "invalid"},
      {" 1", "invalid"},
      {"--1", "invalid"},
      {"1e99999999999999999999", "invalid"},
  };
  // The input is printed on failure, since the line number is the same for all rows.
  for (const auto& c : cases) EXPECT_EQ(parsed(c.in), c.want) << c.in;
}

// Results beyond the exponent range differ by direction: 1e9000 squared is an error, while 1e-9000
// squared becomes zero. In the last two rows the 101-digit sum ends in 5, so the even 0 before it
// stays and the odd 1 becomes 2.
TEST(NumberTest, Arithmetic) {
  struct Case {
    std::string a;
    char op;
    std::string b, want;
  } cases[] = {
      {"0.1", '+', "0.2", "0.3"},
      {"1e40", '+', "1", "1" + std::string(39, '0') + "1"},
      {"5", '-', "5", "0"},
      {"-0", '+', "-0", "-0"},
      {"-0", '-', "0", "-0"},
      {"0", '-', "0", "0"},
      {"1.5", '*', "-2", "-3"},
      {"-0", '*', "5", "-0"},
      {"7", '/', "2", "3.5"},
      {"1", '/', "3", "0." + std::string(100, '3')},
      {"2", '/', "3", "0." + std::string(99, '6') + "7"},
      {"1", '/', "0", "error: division by zero"},
      {"0", '/', "0", "error: division by zero"},
      {"-7", '%', "3", "-1"},
      {"7", '%', "-3", "1"},
      {"5.5", '%', "2", "1.5"},
      {"6", '%', "3", "0"},
      {"1", '%', "0", "error: division by zero"},
      {"1e9000", '*', "1e9000", "error: number out of range"},
      {"1e-9000", '*', "1e-9000", "0"},
      // Far apart: the smaller one is below the last kept digit.
      {"1e200", '+', "1", "1" + std::string(200, '0')},
      // Too many digits for an exact result: rounded half to even.
      {"1" + std::string(100, '0'), '+', "5", "1" + std::string(100, '0')},
      {"1" + std::string(98, '0') + "1" + std::string(1, '0'), '+', "5", "1" + std::string(98, '0') + "2" + "0"},
  };
  for (const auto& c : cases) {
    // Dereferenced without a check, so operands in the table must be ones that parse accepts.
    auto a = *Number::parse(c.a);
    auto b = *Number::parse(c.b);
    hcl::Result<Number> r = Number();
    switch (c.op) {
      case '+': r = Number::add(a, b); break;
      case '-': r = Number::subtract(a, b); break;
      case '*': r = Number::multiply(a, b); break;
      case '/': r = Number::divide(a, b); break;
      case '%': r = Number::modulo(a, b); break;
    }
    // Texts are compared because Number::compare treats -0 and 0 as equal and would miss a wrong
    // sign.
    std::string got = r ? r->text() : "error: " + r.error().text();
    EXPECT_EQ(got, c.want) << c.a << ' ' << c.op << ' ' << c.b;
  }
}

// The rows mix lengths and exponents so that comparing digit strings alone would fail: 1e3 is
// stored as the single digit 1, yet it is above 999.
TEST(NumberTest, CompareAndWholeNumbers) {
  struct Case {
    std::string a, b;
    int order;
  } cases[] = {
      {"-0", "0", 0},      {"1", "1.0", 0},   {"0.5", "1", -1}, {"-2", "-10", 1},
      {"100", "99.99", 1}, {"1e3", "999", 1}, {"-1", "0", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(Number::compare(*Number::parse(c.a), *Number::parse(c.b)), c.order) << c.a;

  // The negative limit lies one further from zero than the positive one, so 9223372036854775808
  // fits only with a minus sign.
  EXPECT_EQ(Number::parse("9223372036854775807")->toInt64(), INT64_MAX);
  EXPECT_EQ(Number::parse("-9223372036854775808")->toInt64(), INT64_MIN);
  EXPECT_EQ(Number::parse("9223372036854775808")->toInt64(), std::nullopt);
  EXPECT_EQ(Number::parse("1.5")->toInt64(), std::nullopt);
  // Stored as 12 with exponent 2, so the zeros have to be multiplied back in.
  EXPECT_EQ(Number::parse("12e2")->toInt64(), 1200);
  EXPECT_EQ(Number::fromInt(-42).text(), "-42");
}

// A double becomes the shortest decimal that reads back as the same double,
// and a number becomes the nearest double (an infinity or a zero beyond the
// double's range); NaN and the infinities have no number.
TEST(NumberTest, DoublesBothWays) {
  // 9007199254740993 is 2^53 + 1, which no double holds, so the literal is already a neighbouring
  // double when the loop sees it.
  const double doubles[] = {0.0,
                            -0.0,
                            1.5,
                            0.1,
                            1.0 / 3,
                            -2.5e-300,
                            123456789.125,
                            1e21,
                            9007199254740993.0,
                            std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::min(),
                            std::numeric_limits<double>::denorm_min(),
                            -std::numeric_limits<double>::lowest()};
  for (double d : doubles) {
    std::optional<Number> n = Number::fromDouble(d);
    // Ends the test here on failure, before the empty optional is dereferenced below.
    ASSERT_TRUE(n.has_value()) << d;
    EXPECT_EQ(n->toDouble(), d) << n->text();
    // 0.0 == -0.0 holds, so the check above cannot see a lost sign.
    EXPECT_EQ(std::signbit(n->toDouble()), std::signbit(d)) << n->text();
  }
  EXPECT_EQ(Number::fromDouble(0.1)->text(), "0.1");
  EXPECT_EQ(Number::fromDouble(-0.0)->text(), "-0");
  // text() never writes an exponent, so the smallest double is spelled out with all its zeros.
  EXPECT_EQ(Number::fromDouble(5e-324)->text(), "0." + std::string(323, '0') + "5");
  EXPECT_FALSE(Number::fromDouble(std::numeric_limits<double>::quiet_NaN()));
  EXPECT_FALSE(Number::fromDouble(std::numeric_limits<double>::infinity()));
  EXPECT_FALSE(Number::fromDouble(-std::numeric_limits<double>::infinity()));
  // 1e400 is a valid Number; only the conversion to double runs out of range.
  EXPECT_EQ(Number::parse("1e400")->toDouble(), std::numeric_limits<double>::infinity());
  EXPECT_EQ(Number::parse("-1e400")->toDouble(), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(Number::parse("1e-400")->toDouble(), 0.0);
  EXPECT_TRUE(std::signbit(Number::parse("-1e-400")->toDouble()));
  // The sum of the doubles 0.1 and 0.2 is not the double 0.3, unlike the decimal sum in the
  // arithmetic table.
  EXPECT_EQ(Number::parse("0.30000000000000004")->toDouble(), 0.1 + 0.2);
  EXPECT_EQ(Number::fromUint(18446744073709551615u).text(), "18446744073709551615");
}

// Value::number takes every integer and floating-point type as it is.
TEST(NumberTest, ValuesOfEveryArithmeticType) {
  EXPECT_EQ(Value::number(0.25).describe(), "0.25");
  EXPECT_EQ(Value::number(1433).describe(), "1433");
  // The largest uint64_t would come out negative or rounded if it passed through int64_t or
  // double.
  EXPECT_EQ(Value::number(uint64_t{18446744073709551615u}).describe(), "18446744073709551615");
  EXPECT_EQ(Value::number(short{-3}).describe(), "-3");
  // NaN has no decimal form, so the value is an unknown number rather than an error.
  EXPECT_EQ(Value::number(std::numeric_limits<double>::quiet_NaN()).describe(), "(unknown number)");
}

}  // namespace
}  // namespace hcl
