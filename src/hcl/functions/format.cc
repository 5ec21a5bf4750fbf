#include "hcl/functions/format.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "base/unicode.h"
#include "hcl/eval/convert.h"
#include "hcl/functions/support.h"

namespace hcl::functions::detail {

namespace {

struct Spec {
  bool left = false, plus = false, space = false, zero = false, sharp = false;
  size_t width = 0;
  std::optional<size_t> precision;
  char verb = 0;
  std::string text;  // as written, for messages
};

// The field padded to the width, on the right with '-', else on the left
// with spaces, or with zeros after any sign when asked.
std::string pad(std::string s, const Spec& spec, bool numeric) {
  size_t len = base::runeCount(s);
  if (len >= spec.width) return s;
  size_t fill = spec.width - len;
  if (spec.left) return s + std::string(fill, ' ');
  if (spec.zero && numeric) {
    size_t at = !s.empty() && (s[0] == '-' || s[0] == '+' || s[0] == ' ') ? 1 : 0;
    return s.insert(at, fill, '0');
  }
  return std::string(fill, ' ') + s;
}

std::string signed_(std::string digits, bool negative, const Spec& spec) {
  if (negative) return "-" + digits;
  if (spec.plus) return "+" + digits;
  if (spec.space) return " " + digits;
  return digits;
}

// A whole number's digits in base 2, 8 or 16, from its decimal text.
std::string inBase(std::string decimal, int base, bool upper) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string out;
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
std::string floating(const Number& n, const Spec& spec) {
  const double d = n.toDouble();  // out of range: an infinity
  const auto style = spec.verb == 'e'   ? std::chars_format::scientific
                     : spec.verb == 'f' ? std::chars_format::fixed
                                        : std::chars_format::general;
  const int precision = static_cast<int>(std::min<size_t>(spec.precision.value_or(6), 1000));
  std::string out(20000, '\0');
  auto [end, ec] = std::to_chars(out.data(), out.data() + out.size(), d, style, precision);
  out.resize(ec == std::errc() ? static_cast<size_t>(end - out.data()) : 0);
  if (out.empty() || out[0] == '-') return out;
  return spec.plus ? "+" + out : spec.space ? " " + out : out;
}

base::Result<std::string> formatOne(const Value& v, const Spec& spec, size_t index) {
  auto unsuitable = [&](const std::string& why) {
    return fail("unsupported value for " + quoted(spec.text) + " at " + std::to_string(index) + ": " + why);
  };
  if (v.isNull() && spec.verb != 'v') return unsuitable("null value cannot be formatted");
  switch (spec.verb) {
    case 'v': {
      bool primitive = v.kind() != Value::Kind::Tuple && v.kind() != Value::Kind::Object;
      if (spec.sharp || !primitive || v.isNull()) return pad(jsonText(v), spec, false);
      return pad(*toText(v), spec, false);
    }
    case 's': {
      auto s = toText(v);
      if (!s) return unsuitable(s.error().message());
      std::string text = *s;
      if (spec.precision) {
        std::vector<size_t> starts = base::graphemeStarts(text);
        if (*spec.precision + 1 < starts.size()) text.resize(starts[*spec.precision]);
      }
      return pad(text, spec, false);
    }
    case 'q': {
      auto s = toText(v);
      if (!s) return unsuitable(s.error().message());
      return pad(jsonText(Value::string(*s)), spec, false);
    }
    case 't': {
      if (v.kind() != Value::Kind::Bool) return unsuitable("bool required");
      return pad(v.asBool() ? "true" : "false", spec, false);
    }
    default: break;
  }
  auto n = convert(v, Type::number());
  if (!n) return unsuitable(n.error().message());
  const Number& num = n->asNumber();
  if (spec.verb == 'e' || spec.verb == 'f' || spec.verb == 'g') return pad(floating(num, spec), spec, true);
  if (!num.isInteger()) return unsuitable("a whole number is required");
  std::string decimal = num.negative() ? num.negated().text() : num.text();
  std::string digits = spec.verb == 'd'   ? decimal
                       : spec.verb == 'b' ? inBase(decimal, 2, false)
                       : spec.verb == 'o' ? inBase(decimal, 8, false)
                                          : inBase(decimal, 16, spec.verb == 'X');
  return pad(signed_(digits, num.negative() && !num.isZero(), spec), spec, true);
}

// Reads a verb's flags, width, precision and letter from `f` at `i` (just
// after the '%').
base::Result<Spec> readSpec(const std::string& f, size_t& i, size_t start) {
  Spec spec;
  for (; i < f.size(); ++i) {
    char c = f[i];
    if (c == '-') spec.left = true;
    else if (c == '+') spec.plus = true;
    else if (c == ' ') spec.space = true;
    else if (c == '0') spec.zero = true;
    else if (c == '#') spec.sharp = true;
    else break;
  }
  auto number = [&]() {
    size_t n = 0;
    while (i < f.size() && f[i] >= '0' && f[i] <= '9' && n < 10000) n = n * 10 + static_cast<size_t>(f[i++] - '0');
    return n;
  };
  spec.width = number();
  if (i < f.size() && f[i] == '.') {
    ++i;
    spec.precision = number();
  }
  if (i >= f.size()) return fail("format string ends in the middle of the verb at offset " + std::to_string(start));
  spec.verb = f[i++];
  spec.text = f.substr(start, i - start);
  static const std::string kVerbs = "vsqtdboxXefg";
  if (kVerbs.find(spec.verb) == std::string::npos) {
    size_t n = 1;
    base::decodeRune(std::string_view(f).substr(i - 1), &n);
    return fail("unrecognized format character " + quoted(f.substr(i - 1, n)) + " at offset " + std::to_string(i - 1));
  }
  return spec;
}

}  // namespace

base::Result<Value> format(const std::vector<Value>& args) {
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
    if (i < f.size() && f[i] == '%') {
      out += '%';
      ++i;
      continue;
    }
    auto spec = readSpec(f, i, start);
    if (!spec) return base::Fail(spec.error());
    if (next >= given)
      return fail("not enough arguments for " + quoted(spec->text) + " at " + std::to_string(start) + ": need index " +
                  std::to_string(next) + " but have " + std::to_string(given) + " total");
    auto piece = formatOne(args[1 + next], *spec, next);
    if (!piece) return base::Fail(piece.error());
    out += *piece;
    ++next;
  }
  if (next < given) return fail("too many arguments; only " + std::to_string(next) + " used by format string");
  return Value::string(std::move(out));
}

}  // namespace hcl::functions::detail
