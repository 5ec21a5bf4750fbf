/*
 * Implements printf-like formatting of language values. format walks the format string, copies
 * plain text and hands each '%' to readDirective, which moves the shared position past the verb.
 * formatOne then converts the next argument as the verb asks and pads it. Arguments are used
 * strictly in order, and one too few or too many is a failure.
 */
#include "hcl/functions/format.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "base/unicode.h"
#include "hcl/eval/convert.h"
#include "hcl/functions/support.h"

namespace hcl::functions::detail {

namespace {

// One parsed verb. The flags are accepted with any verb, but some have no effect on it: '#'
// matters to 'v' alone, and precision to 's', 'e', 'f' and 'g'.
struct Directive {
  bool left = false, plus = false, space = false, zero = false, sharp = false;
  size_t width = 0;
  std::optional<size_t> precision;
  char verb = 0;
  std::string text;  // as written, for messages
};

// The field padded to the width, on the right with '-', else on the left
// with spaces, or with zeros after any sign when asked.
std::string pad(std::string s, const Directive& directive, bool numeric) {
  // Width counts code points, not bytes, so accented text is not padded short.
  size_t len = base::runeCount(s);
  if (len >= directive.width) return s;
  size_t fill = directive.width - len;
  // Tested before the zero flag, so '-' wins when both are given.
  if (directive.left) return s + std::string(fill, ' ');
  if (directive.zero && numeric) {
    // Zeros go between the sign and the digits: "-42" at width 6 becomes "-00042".
    size_t at = !s.empty() && (s[0] == '-' || s[0] == '+' || s[0] == ' ') ? 1 : 0;
    return s.insert(at, fill, '0');
  }
  return std::string(fill, ' ') + s;
}

// Puts the sign before digits that carry none. '+' takes precedence over the space flag.
std::string signed_(std::string digits, bool negative, const Directive& directive) {
  if (negative) return "-" + digits;
  if (directive.plus) return "+" + digits;
  if (directive.space) return " " + digits;
  return digits;
}

// A whole number's digits in base 2, 8 or 16, from its decimal text.
std::string inBase(std::string decimal, int base, bool upper) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string out;
  // Long division on the decimal text, so the number's size is not limited by a machine integer.
  // Each round yields the lowest remaining digit, which is why it is inserted in front. For "26"
  // in base 16, the first round leaves quotient "1" and rest 10, 'a'; the second gives '1', so the
  // result is "1a". The text must hold decimal digits only, without a sign.
  while (!(decimal.size() == 1 && decimal[0] == '0')) {
    std::string quotient;
    int rest = 0;
    for (char c : decimal) {
      rest = rest * 10 + (c - '0');
      if (!quotient.empty() || rest / base) quotient += static_cast<char>('0' + rest / base);
      rest %= base;
    }
    out.insert(out.begin(), digits[rest]);
    decimal = quotient.empty() ? "0" : quotient;
  }
  return out.empty() ? "0" : out;
}

// A number as the nearest double (for %e %f %g only); to_chars, unlike
// printf, ignores the C locale's decimal point.
std::string floating(const Number& n, const Directive& directive) {
  const double d = n.toDouble();  // out of range: an infinity
  const auto style = directive.verb == 'e'   ? std::chars_format::scientific
                     : directive.verb == 'f' ? std::chars_format::fixed
                                             : std::chars_format::general;
  // The cap keeps the output inside the buffer below: the largest double has 309 digits before the
  // point, and at most 1000 follow.
  const int precision = static_cast<int>(std::min<size_t>(directive.precision.value_or(6), 1000));
  std::string out(20000, '\0');
  auto [end, ec] = std::to_chars(out.data(), out.data() + out.size(), d, style, precision);
  out.resize(ec == std::errc() ? static_cast<size_t>(end - out.data()) : 0);
  // to_chars has already written a minus where there is one, so the flags apply only to the other
  // results.
  if (out.empty() || out[0] == '-') return out;
  return directive.plus ? "+" + out : directive.space ? " " + out : out;
}

// Turns one argument into its padded text. `index` is the argument's place among the values,
// counted from 0, and is used for messages only. The verbs v, s, q and t return from the switch;
// the numeric ones fall out of it to the number conversion below.
hcl::Result<std::string> formatOne(const Value& v, const Directive& directive, size_t index) {
  auto unsuitable = [&](const std::string& why) {
    return fail("unsupported value for " + quoted(directive.text) + " at " + std::to_string(index) + ": " + why);
  };
  // 'v' is the one verb that can show null; it writes it as JSON.
  if (v.isNull() && directive.verb != 'v') return unsuitable("null value cannot be formatted");
  switch (directive.verb) {
    case 'v': {
      bool primitive = v.kind() != Value::Kind::Tuple && v.kind() != Value::Kind::Object;
      // Collections are written as JSON, as is everything under "%#v"; a plain "%v" writes a
      // string without quotes.
      if (directive.sharp || !primitive || v.isNull()) return pad(jsonText(v), directive, false);
      return pad(*toText(v), directive, false);
    }
    case 's': {
      auto s = toText(v);
      if (!s) return unsuitable(s.error().message());
      std::string text = *s;
      if (directive.precision) {
        std::vector<size_t> starts = base::graphemeStarts(text);
        // Precision cuts at a grapheme boundary, so "%.2s" keeps two whole characters and never
        // splits one. Shorter text stays as it is.
        if (*directive.precision + 1 < starts.size()) text.resize(starts[*directive.precision]);
      }
      return pad(text, directive, false);
    }
    case 'q': {
      auto s = toText(v);
      if (!s) return unsuitable(s.error().message());
      // The value becomes text first, so the number 5 comes out as "5" in quotes.
      return pad(jsonText(Value::string(*s)), directive, false);
    }
    case 't': {
      if (v.kind() != Value::Kind::Bool) return unsuitable("bool required");
      return pad(v.asBool() ? "true" : "false", directive, false);
    }
    default: break;
  }
  // Conversion rather than a kind check, so a value that converts to a number is accepted too.
  auto n = convert(v, Type::number());
  if (!n) return unsuitable(n.error().message());
  const Number& num = n->asNumber();
  if (directive.verb == 'e' || directive.verb == 'f' || directive.verb == 'g')
    return pad(floating(num, directive), directive, true);
  if (!num.isInteger()) return unsuitable("a whole number is required");
  // The sign is taken off here because inBase reads digits only; signed_ puts it back.
  std::string decimal = num.negative() ? num.negated().text() : num.text();
  std::string digits = directive.verb == 'd'   ? decimal
                       : directive.verb == 'b' ? inBase(decimal, 2, false)
                       : directive.verb == 'o' ? inBase(decimal, 8, false)
                                               : inBase(decimal, 16, directive.verb == 'X');
  // A negative zero gets no minus.
  return pad(signed_(digits, num.negative() && !num.isZero(), directive), directive, true);
}

// Reads a verb's flags, width, precision and letter from `f` at `i` (just
// after the '%').
hcl::Result<Directive> readDirective(const std::string& f, size_t& i, size_t start) {
  Directive directive;
  // Flags may come in any order and repeat. A leading 0 is taken as a flag here, so "%05d" means
  // zero padding and width 5.
  for (; i < f.size(); ++i) {
    char c = f[i];
    if (c == '-')
      directive.left = true;
    else if (c == '+')
      directive.plus = true;
    else if (c == ' ')
      directive.space = true;
    else if (c == '0')
      directive.zero = true;
    else if (c == '#')
      directive.sharp = true;
    else
      break;
  }
  // Reads at most five digits, as it stops once n reaches 10000, which bounds the padding a format
  // string can ask for. Without digits it gives 0.
  auto number = [&]() {
    size_t n = 0;
    while (i < f.size() && f[i] >= '0' && f[i] <= '9' && n < 10000) n = n * 10 + static_cast<size_t>(f[i++] - '0');
    return n;
  };
  directive.width = number();
  // A point without digits means precision 0, which differs from leaving the precision out.
  if (i < f.size() && f[i] == '.') {
    ++i;
    directive.precision = number();
  }
  if (i >= f.size()) return fail("format string ends in the middle of the verb at offset " + std::to_string(start));
  directive.verb = f[i++];
  directive.text = f.substr(start, i - start);
  static const std::string kVerbs = "vsqtdboxXefg";
  if (kVerbs.find(directive.verb) == std::string::npos) {
    size_t n = 1;
    // Decodes the whole character so that the message does not quote a single byte of a multi-byte
    // one.
    base::decodeRune(std::string_view(f).substr(i - 1), &n);
    return fail("unrecognized format character " + quoted(f.substr(i - 1, n)) + " at offset " + std::to_string(i - 1));
  }
  return directive;
}

}  // namespace

// Needs the format string as args[0]; with an empty vector the subtraction below would wrap
// around.
hcl::Result<Value> format(const std::vector<Value>& args) {
  const std::string& f = args[0].asString();
  const size_t given = args.size() - 1;
  std::string out;
  size_t next = 0;
  for (size_t i = 0; i < f.size();) {
    if (f[i] != '%') {
      out += f[i++];
      continue;
    }
    size_t start = i++;
    // "%%" writes one percent sign and uses no argument. Only the two adjacent characters count.
    if (i < f.size() && f[i] == '%') {
      out += '%';
      ++i;
      continue;
    }
    auto directive = readDirective(f, i, start);
    if (!directive) return hcl::Fail(directive.error());
    if (next >= given)
      return fail("not enough arguments for " + quoted(directive->text) + " at " + std::to_string(start) +
                  ": need index " + std::to_string(next) + " but have " + std::to_string(given) + " total");
    auto piece = formatOne(args[1 + next], *directive, next);
    if (!piece) return hcl::Fail(piece.error());
    out += *piece;
    ++next;
  }
  // `next` is now the number of values used, so any left over are reported.
  if (next < given) return fail("too many arguments; only " + std::to_string(next) + " used by format string");
  return Value::string(std::move(out));
}

}  // namespace hcl::functions::detail
