/*
 * Does arithmetic on decimal numbers held as a sign, a string of significant digits and a power of
 * ten. Parsed text, converted integers and newly computed digit strings go through make, which
 * rounds to kMaxDigits, strips zeros at both ends and checks the exponent. Comparison, printing
 * and conversion rely on that form, in which zero is the empty digit string and still has a sign.
 * Failures come back as an empty optional or a failed Result.
 */
#include "hcl/eval/number.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

namespace hcl {
namespace {

// Whole non-negative numbers as decimal digit strings, most significant first.

std::string_view stripLeading(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && s[i] == '0') ++i;
  // Zero comes out as an empty string, the form callers test for.
  return s.substr(i);
}

int compareInt(std::string_view a, std::string_view b) {
  a = stripLeading(a);
  b = stripLeading(b);
  // Without leading zeros the longer string is the larger number, and equal lengths can be
  // compared as text.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::string addInt(std::string_view a, std::string_view b) {
  std::string out;
  out.reserve(std::max(a.size(), b.size()) + 1);
  int carry = 0;
  // Runs on while a carry is left, so 99 + 1 gets its third digit.
  for (size_t i = 0; i < a.size() || i < b.size() || carry; ++i) {
    int d = carry;
    if (i < a.size()) d += a[a.size() - 1 - i] - '0';
    if (i < b.size()) d += b[b.size() - 1 - i] - '0';
    out.push_back(static_cast<char>('0' + d % 10));
    carry = d / 10;
  }
  std::reverse(out.begin(), out.end());
  return out;
}

// a - b, where a >= b.
std::string subtractInt(std::string_view a, std::string_view b) {
  std::string out;
  out.reserve(a.size());
  int borrow = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    // A negative digit borrows ten from the next place: in 52 - 7 the units give -5, kept as 5
    // with a borrow, and the tens give 4.
    int d = a[a.size() - 1 - i] - '0' - borrow;
    if (i < b.size()) d -= b[b.size() - 1 - i] - '0';
    borrow = d < 0 ? 1 : 0;
    out.push_back(static_cast<char>('0' + d + 10 * borrow));
  }
  std::reverse(out.begin(), out.end());
  return std::string(stripLeading(out));
}

std::string multiplyInt(std::string_view a, std::string_view b) {
  // Column sums are collected first and carried afterwards from the right: 12 * 12 gives the
  // columns 0, 1, 4, 4 and so 144. The extra column in front only receives carries.
  std::vector<int> acc(a.size() + b.size(), 0);
  for (size_t i = 0; i < a.size(); ++i)
    for (size_t j = 0; j < b.size(); ++j) acc[i + j + 1] += (a[i] - '0') * (b[j] - '0');
  for (size_t k = acc.size(); k-- > 1;) {
    acc[k - 1] += acc[k] / 10;
    acc[k] %= 10;
  }
  std::string out;
  for (int d : acc) out.push_back(static_cast<char>('0' + d));
  return std::string(stripLeading(out));
}

// Quotient and remainder of a / b, b not zero.
std::pair<std::string, std::string> divideInt(std::string_view a, std::string_view b) {
  std::string q, r;
  for (char c : a) {
    // The remainder is below b before each digit is appended, so at most nine subtractions follow
    // and count stays a single digit.
    r.push_back(c);
    r = std::string(stripLeading(r));
    char count = '0';
    while (compareInt(r, b) >= 0) {
      r = subtractInt(r, b);
      ++count;
    }
    q.push_back(count);
  }
  // A zero remainder is returned empty, which is how divide knows that the quotient is exact.
  return {std::string(stripLeading(q)), r};
}

}  // namespace

hcl::Result<Number> Number::make(bool neg, std::string digits, int64_t exp) {
  digits.erase(0, digits.size() - stripLeading(digits).size());
  Number n;
  n.neg_ = neg;
  // Zero leaves here; the trimming below needs a non-zero digit to find.
  if (digits.empty()) return n;
  if (digits.size() > static_cast<size_t>(kMaxDigits)) {
    // Round half to even at kMaxDigits digits.
    std::string_view rest = std::string_view(digits).substr(kMaxDigits);
    // The first dropped digit decides, except that a 5 followed only by zeros is a tie: a last
    // kept digit of 4 then stays, while 5 goes up to 6.
    bool up = rest[0] > '5';
    if (rest[0] == '5') {
      bool beyondHalf = rest.find_first_not_of('0', 1) != std::string_view::npos;
      up = beyondHalf || (digits[kMaxDigits - 1] - '0') % 2 == 1;
    }
    exp += static_cast<int64_t>(digits.size()) - kMaxDigits;
    digits.resize(kMaxDigits);
    // A carry through all nines gives one digit too many, but the trailing zeros it leaves are
    // trimmed next.
    if (up) digits = addInt(digits, "1");
  }
  // Moves trailing zeros into the exponent: 1500 with exponent 0 becomes 15 with exponent 2.
  size_t last = digits.find_last_not_of('0');
  exp += static_cast<int64_t>(digits.size() - 1 - last);
  digits.resize(last + 1);
  // The power of ten of the first digit, so 15 with exponent 2 gives 3, as in 1.5e3.
  int64_t adjusted = exp + static_cast<int64_t>(digits.size()) - 1;
  if (adjusted > kMaxExponent) return hcl::Fail(hcl::Error("number out of range"));
  if (adjusted < -kMaxExponent) return n;  // too small to keep: a signed zero
  n.digits_ = std::move(digits);
  n.exp_ = static_cast<int32_t>(exp);
  return n;
}

std::optional<Number> Number::parse(std::string_view s) {
  size_t i = 0;
  bool neg = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
  auto isDigit = [&](size_t k) { return k < s.size() && s[k] >= '0' && s[k] <= '9'; };
  std::string digits;
  int64_t fraction = 0;
  bool any = false;
  while (isDigit(i)) digits.push_back(s[i++]), any = true;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (isDigit(i)) digits.push_back(s[i++]), ++fraction, any = true;
  }
  // One digit on either side of the point is enough: ".5" and "1." pass, "." does not.
  if (!any) return std::nullopt;
  int64_t exponent = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool expNeg = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) expNeg = s[i++] == '-';
    if (!isDigit(i)) return std::nullopt;
    while (isDigit(i)) {
      // Saturate: anything this large is out of range anyway.
      if (exponent < 1'000'000'000'000) exponent = exponent * 10 + (s[i] - '0');
      ++i;
    }
    if (expNeg) exponent = -exponent;
  }
  if (i != s.size()) return std::nullopt;
  std::string_view sig = stripLeading(digits);
  size_t last = sig.find_last_not_of('0');
  if (last != std::string_view::npos) {
    size_t count = last + 1;
    // The power of ten of the last non-zero digit; zero or more means that the number is an
    // integer.
    int64_t lowExp = exponent - fraction + static_cast<int64_t>(sig.size() - count);
    // An integer that cannot be kept exactly is refused rather than rounded.
    if (count > static_cast<size_t>(kMaxDigits) && lowExp >= 0) return std::nullopt;
  }
  // 12.34 is handed over as the digits 1234 with exponent -2.
  auto n = make(neg, digits, exponent - fraction);
  if (!n) return std::nullopt;
  return *n;
}

Number Number::fromInt(int64_t v) {
  Number n;
  n.neg_ = v < 0;
  // Negating in unsigned arithmetic also works for the smallest int64_t, whose magnitude does not
  // fit the signed type.
  uint64_t mag = v < 0 ? uint64_t{0} - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  auto made = make(n.neg_, std::to_string(mag), 0);
  return made ? *made : n;
}

Number Number::fromUint(uint64_t v) {
  auto made = make(false, std::to_string(v), 0);
  return made ? *made : Number();
}

std::optional<Number> Number::fromDouble(double v) {
  if (!std::isfinite(v)) return std::nullopt;
  char text[32];
  auto written = std::to_chars(text, text + sizeof text, v);  // the shortest form that reads back
  return parse(std::string_view(text, static_cast<size_t>(written.ptr - text)));
}

double Number::toDouble() const {
  if (digits_.empty()) return neg_ ? -0.0 : 0.0;
  std::string text = digits_ + "e" + std::to_string(exp_);
  double v = 0;
  auto read = std::from_chars(text.data(), text.data() + text.size(), v);
  // from_chars leaves v unchanged when out of range, so the infinity or zero has to be chosen
  // here.
  if (read.ec == std::errc::result_out_of_range) {
    // Above the largest double or below the smallest: which, the magnitude tells.
    bool large = static_cast<int64_t>(digits_.size()) + exp_ > 0;
    v = large ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return neg_ ? -v : v;
}

std::optional<int64_t> Number::toInt64() const {
  if (digits_.empty()) return 0;
  // The integer test must come first: a negative exponent would turn into a huge size_t.
  if (!isInteger() || static_cast<size_t>(exp_) + digits_.size() > 19) return std::nullopt;
  uint64_t mag = 0;
  for (char c : digits_) mag = mag * 10 + static_cast<uint64_t>(c - '0');
  for (int32_t k = 0; k < exp_; ++k) mag *= 10;  // at most 19 digits: fits
  // The negative side reaches one further than the positive.
  uint64_t limit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + (neg_ ? 1 : 0);
  if (mag > limit) return std::nullopt;
  return neg_ ? static_cast<int64_t>(uint64_t{0} - mag) : static_cast<int64_t>(mag);
}

std::string Number::text() const {
  std::string out = neg_ ? "-" : "";
  if (digits_.empty()) return out + "0";
  if (exp_ >= 0) return out + digits_ + std::string(static_cast<size_t>(exp_), '0');
  // How many digits stand before the point: 15 with exponent -1 gives 1 and "1.5", with exponent
  // -4 it gives -2 and "0.0015".
  int64_t point = static_cast<int64_t>(digits_.size()) + exp_;
  if (point <= 0) return out + "0." + std::string(static_cast<size_t>(-point), '0') + digits_;
  auto p = static_cast<size_t>(point);
  return out + digits_.substr(0, p) + "." + digits_.substr(p);
}

Number Number::negated() const {
  Number n = *this;
  n.neg_ = !neg_;
  return n;
}

int Number::compare(const Number& a, const Number& b) {
  // Both zeros get sign 0, so -0 equals 0.
  auto sign = [](const Number& n) { return n.isZero() ? 0 : (n.neg_ ? -1 : 1); };
  int sa = sign(a), sb = sign(b);
  if (sa != sb) return sa < sb ? -1 : 1;
  if (sa == 0) return 0;
  // One more than the first digit's power of ten. With no leading zeros stored, the larger one
  // wins: 100 gives 3 and 99.99 gives 2.
  int64_t adjA = a.exp_ + static_cast<int64_t>(a.digits_.size());
  int64_t adjB = b.exp_ + static_cast<int64_t>(b.digits_.size());
  int mag = 0;
  if (adjA != adjB) {
    mag = adjA < adjB ? -1 : 1;
  } else {
    size_t n = std::max(a.digits_.size(), b.digits_.size());
    for (size_t i = 0; i < n && mag == 0; ++i) {
      char da = i < a.digits_.size() ? a.digits_[i] : '0';
      char db = i < b.digits_.size() ? b.digits_[i] : '0';
      if (da != db) mag = da < db ? -1 : 1;
    }
  }
  return sa > 0 ? mag : -mag;
}

hcl::Result<Number> Number::add(const Number& a, const Number& b) {
  if (a.isZero() && b.isZero()) {
    Number z;
    // Only -0 + -0 stays negative; subtract relies on this for -0 - 0.
    z.neg_ = a.neg_ && b.neg_;
    return z;
  }
  if (a.isZero()) return b;
  if (b.isZero()) return a;
  // When one addend is far below the other's last kept digit it cannot change
  // the rounded sum; skipping it keeps the aligned digit strings short.
  int64_t adjA = a.exp_ + static_cast<int64_t>(a.digits_.size());
  int64_t adjB = b.exp_ + static_cast<int64_t>(b.digits_.size());
  if (adjA - adjB >= kMaxDigits + 2) return a;
  if (adjB - adjA >= kMaxDigits + 2) return b;
  // Both digit strings are padded to the smaller exponent so that their last digits line up: 1e40
  // + 1 adds "1" to a 1 with 40 zeros.
  int32_t e = std::min(a.exp_, b.exp_);
  std::string da = a.digits_ + std::string(static_cast<size_t>(a.exp_ - e), '0');
  std::string db = b.digits_ + std::string(static_cast<size_t>(b.exp_ - e), '0');
  if (a.neg_ == b.neg_) return make(a.neg_, addInt(da, db), e);
  // subtractInt needs the larger magnitude first, and the result takes that operand's sign.
  int c = compareInt(da, db);
  if (c == 0) return Number();
  if (c > 0) return make(a.neg_, subtractInt(da, db), e);
  return make(b.neg_, subtractInt(db, da), e);
}

hcl::Result<Number> Number::subtract(const Number& a, const Number& b) { return add(a, b.negated()); }

hcl::Result<Number> Number::multiply(const Number& a, const Number& b) {
  bool neg = a.neg_ != b.neg_;
  if (a.isZero() || b.isZero()) return make(neg, "", 0);
  // The exponents are added in 64 bits; make then rounds the long product and checks its range.
  return make(neg, multiplyInt(a.digits_, b.digits_), static_cast<int64_t>(a.exp_) + b.exp_);
}

hcl::Result<Number> Number::divide(const Number& a, const Number& b) {
  // Tested before the zero dividend, so 0 / 0 is an error too.
  if (b.isZero()) return hcl::Fail(hcl::Error("division by zero"));
  bool neg = a.neg_ != b.neg_;
  if (a.isZero()) return make(neg, "", 0);
  // Scale the dividend so that the quotient has at least two digits beyond
  // the kept ones; a non-zero remainder then adds a last "sticky" digit so
  // that rounding sees it is above an exact half.
  int64_t scale = std::max<int64_t>(
      0, static_cast<int64_t>(b.digits_.size()) - static_cast<int64_t>(a.digits_.size()) + kMaxDigits + 2);
  // For 1 / 3 with a scale of 102, q is 102 threes and r is 1, so a sticky 1 follows and make
  // rounds to kMaxDigits threes.
  auto [q, r] = divideInt(a.digits_ + std::string(static_cast<size_t>(scale), '0'), b.digits_);
  int64_t exp = static_cast<int64_t>(a.exp_) - b.exp_ - scale;
  if (!r.empty()) {
    q.push_back('1');
    --exp;
  }
  return make(neg, std::move(q), exp);
}

// Cuts the quotient towards zero and takes that many times b from a: -7 % 3 has the quotient
// -2.33..., cut to -2, and -7 + 6 leaves -1.
hcl::Result<Number> Number::modulo(const Number& a, const Number& b) {
  auto q = divide(a, b);
  if (!q) return q;
  Number whole = *q;
  if (whole.exp_ < 0) {
    // The digits behind the point: 2.75 is 275 with exponent -2, so two are dropped and 2 is kept.
    // If all are dropped, the quotient counts as zero.
    auto drop = static_cast<size_t>(-whole.exp_);
    std::string kept = drop >= whole.digits_.size() ? "" : whole.digits_.substr(0, whole.digits_.size() - drop);
    auto t = make(whole.neg_, kept, 0);
    if (!t) return t;
    whole = *t;
  }
  auto product = multiply(b, whole);
  if (!product) return product;
  return subtract(a, *product);
}

}  // namespace hcl
