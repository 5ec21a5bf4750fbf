/*
 * Builds the functions that work on numbers: smallest and largest, absolute value, rounding, and
 * reading integers in a chosen base. Each table entry pairs a signature with a body that takes the
 * argument vector. The bodies read arguments by the declared parameter types without checking
 * their kind, so signature and body must change together. Failures of the arithmetic are passed on
 * as results.
 */
#include <string>
#include <vector>

#include "hcl/functions/library.h"
#include "hcl/functions/support.h"

namespace hcl::functions {

using detail::fail;

namespace {

using Args = const std::vector<Value>&;

// `sign` is 1 for the largest and -1 for the smallest. For min(3, 1.5, 2), comparing 1.5 with 3 is
// negative, times -1 positive, so 1.5 becomes best. Among equals the first stays.
hcl::Result<Value> extreme(Args a, int sign) {
  if (a.empty()) return fail("must pass at least one number");
  const Number* best = &a[0].asNumber();
  for (const Value& v : a)
    if (Number::compare(v.asNumber(), *best) * sign > 0) best = &v.asNumber();
  return Value::number(*best);
}

// The whole number nearest `n` towards zero, then one step down (floor) or
// up (ceil) when a fraction was cut off on that side.
hcl::Result<Value> rounded(const Number& n, bool up) {
  auto fraction = Number::modulo(n, Number::fromInt(1));
  if (!fraction) return hcl::Fail(fraction.error());
  auto whole = Number::subtract(n, *fraction);
  if (!whole) return hcl::Fail(whole.error());
  if (fraction->isZero()) return Value::number(*whole);
  // The fraction has the sign of n: ceil of 1.2 cuts 0.2 and goes from 1 to 2, ceil of -1.2 cuts
  // -0.2 and stays at -1.
  if (up && !fraction->negative()) whole = Number::add(*whole, Number::fromInt(1));
  if (!up && fraction->negative()) whole = Number::subtract(*whole, Number::fromInt(1));
  if (!whole) return hcl::Fail(whole.error());
  // Truncation of -0.5 leaves -0; a whole result has no sign of its own.
  if (whole->isZero()) return Value::number(Number());
  return Value::number(*whole);
}

int digitValue(char c, int64_t base) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + (base <= 36 ? 10 : 36);
  // Above the largest base, 62, so the caller's test against the base refuses the character.
  return 99;
}

hcl::Result<Value> parseint(Args a) {
  auto base = detail::wholeNumber(a[1], "base");
  if (!base || *base < 2 || *base > 62) return fail("base must be a whole number between 2 and 62 inclusive");
  const std::string& s = a[0].asString();
  auto refuse = [&] {
    return fail("cannot parse " + detail::quoted(s) + " as a base " + std::to_string(*base) + " integer");
  };
  size_t i = !s.empty() && (s[0] == '-' || s[0] == '+') ? 1 : 0;
  if (i == s.size()) return refuse();
  Number n;
  const Number radix = Number::fromInt(*base);
  for (; i < s.size(); ++i) {
    int d = digitValue(s[i], *base);
    if (d >= *base) return refuse();
    auto next = Number::multiply(n, radix);
    if (next) next = Number::add(*next, Number::fromInt(d));
    if (!next || next->text().size() > static_cast<size_t>(Number::kMaxDigits))
      return fail(detail::quoted(s) + " is too large: at most " + std::to_string(Number::kMaxDigits) +
                  " digits are kept");
    n = *next;
  }
  // The text is not empty here, as that was refused above. Zero takes no sign, so "-0" gives 0.
  return Value::number(s[0] == '-' && !n.isZero() ? n.negated() : n);
}

}  // namespace

Set numbers() {
  const Type number = Type::number();
  Set s;
  // With only a variadic parameter, a call without arguments reaches extreme(), which refuses it.
  s["min"] = Function(
      {}, Param("numbers", number), [](Args a) { return extreme(a, -1); }, number);
  s["max"] = Function(
      {}, Param("numbers", number), [](Args a) { return extreme(a, 1); }, number);
  s["abs"] = Function(
      {{"num", number}}, {},
      [](Args a) -> hcl::Result<Value> {
        const Number& n = a[0].asNumber();
        return Value::number(n.negative() ? n.negated() : n);
      },
      number);
  s["ceil"] = Function(
      {{"num", number}}, {}, [](Args a) { return rounded(a[0].asNumber(), true); }, number);
  s["floor"] = Function(
      {{"num", number}}, {}, [](Args a) { return rounded(a[0].asNumber(), false); }, number);
  s["parseint"] = Function({{"number", Type::string()}, {"base", number}}, {}, parseint, number);
  return s;
}

}  // namespace hcl::functions
