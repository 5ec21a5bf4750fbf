#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "hcl/limits.h"
#include "hcl/result.h"

namespace hcl {

// The C++ types whose values are numbers: the integer types other than bool
// and the character types, float and double. (A long double is left out: it
// would be rounded to a double without a word.)
template <typename T>
concept Arithmetic = (std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char> &&
                      !std::same_as<T, wchar_t> && !std::same_as<T, char8_t> && !std::same_as<T, char16_t> &&
                      !std::same_as<T, char32_t>) ||
                     std::same_as<T, float> || std::same_as<T, double>;

// An exact decimal number: a sign, up to kMaxDigits significant digits and a
// power of ten. Literals keep their exact value; sums, differences and
// products are exact until they need more digits, then round half to even;
// quotients are rounded to kMaxDigits digits. Zero keeps its sign ("-0").
class Number {
 public:
  static constexpr int kMaxDigits = limits::kMaxNumberDigits;
  // Magnitudes from 10^-kMaxExponent to 10^kMaxExponent; smaller ones become
  // zero, larger ones are an error, so a number's text stays bounded.
  static constexpr int kMaxExponent = limits::kMaxNumberExponent;

  Number() = default;  // zero

  // Decimal digits with an optional sign, fraction and exponent ("-12.5e3",
  // ".5"). Nullopt when malformed, out of range, or an integer with more
  // significant digits than can be kept exactly.
  static std::optional<Number> parse(std::string_view s);
  static Number fromInt(int64_t v);
  static Number fromUint(uint64_t v);
  // The shortest decimal that reads back as the same double (0.1 is "0.1",
  // not the binary value's 55 digits); nullopt for NaN and the infinities.
  static std::optional<Number> fromDouble(double v);

  bool isZero() const { return digits_.empty(); }
  bool negative() const { return neg_; }
  bool isInteger() const { return digits_.empty() || exp_ >= 0; }
  // The value when it is an integer within int64's range.
  std::optional<int64_t> toInt64() const;

  // The nearest double: an infinity beyond its range, a zero below it.
  double toDouble() const;

  // Plain decimal form: no exponent, no trailing zeros ("1.5", "-0").
  std::string text() const;

  Number negated() const;
  // Numeric order; -0 equals 0.
  static int compare(const Number& a, const Number& b);
  friend bool operator==(const Number& a, const Number& b) { return compare(a, b) == 0; }

  static hcl::Result<Number> add(const Number& a, const Number& b);
  static hcl::Result<Number> subtract(const Number& a, const Number& b);
  static hcl::Result<Number> multiply(const Number& a, const Number& b);
  static hcl::Result<Number> divide(const Number& a, const Number& b);
  // The remainder of truncating division: its sign follows `a`.
  static hcl::Result<Number> modulo(const Number& a, const Number& b);

 private:
  // Rounds and range-checks a raw sign, digit string and exponent.
  static hcl::Result<Number> make(bool neg, std::string digits, int64_t exp);

  bool neg_ = false;
  std::string digits_;  // '0'..'9', no leading or trailing zeros; empty for zero
  int32_t exp_ = 0;     // value = digits_ * 10^exp_
};

}  // namespace hcl
