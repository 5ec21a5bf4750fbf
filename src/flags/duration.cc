/*
 * Converts between duration texts and signed 64-bit nanosecond counts. Parsing strips the sign,
 * adds up number-and-unit pairs as an unsigned magnitude, and applies the sign at the end;
 * formatting splits the magnitude the same way in reverse. Working unsigned lets both directions
 * handle the lowest value, whose magnitude does not fit in int64_t. Each range test comes before
 * the step that could pass the limit or wrap.
 */
#include "flags/duration.h"

#include <cstdint>
#include <limits>

#include "base/quote.h"

namespace flags {

namespace {
using std::chrono::nanoseconds;

constexpr uint64_t kMaxMagnitude = uint64_t{1} << 63;  // |INT64_MIN|

// Nanoseconds per unit, or 0 for an unknown unit.
uint64_t unitNanos(std::string_view u) {
  if (u == "ns") return 1;
  if (u == "us" || u == "\u00b5s") return 1'000;
  if (u == "ms") return 1'000'000;
  if (u == "s") return 1'000'000'000;
  if (u == "m") return 60'000'000'000;
  if (u == "h") return 3'600'000'000'000;
  return 0;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

base::Fail invalid(std::string_view text) { return base::Fail(base::Error("invalid duration " + base::quote(text))); }
}  // namespace

base::Result<nanoseconds> parseDuration(std::string_view text) {
  std::string_view s = text;
  bool negative = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s == "0") return nanoseconds(0);
  if (s.empty()) return invalid(text);

  // The negative side reaches one further: 2^63 is accepted after "-", but only 2^63 - 1
  // otherwise.
  const uint64_t limit = negative ? kMaxMagnitude : kMaxMagnitude - 1;
  uint64_t total = 0;
  while (!s.empty()) {
    // The whole part, refusing anything beyond the range at once.
    uint64_t whole = 0;
    size_t i = 0;
    while (i < s.size() && isDigit(s[i])) {
      uint64_t d = static_cast<uint64_t>(s[i] - '0');
      // Tested before multiplying, so the product cannot wrap. With the positive limit,
      // 922337203685477580 may still take a 7, but an 8 is refused.
      if (whole > (limit - d) / 10) return invalid(text);
      whole = whole * 10 + d;
      ++i;
    }
    bool hadWhole = i > 0;
    // The fraction: digits beyond what 64 bits hold cannot change the
    // nanoseconds of any unit, so they are read and dropped.
    uint64_t frac = 0;
    double scale = 1;
    bool hadFrac = false;
    if (i < s.size() && s[i] == '.') {
      ++i;
      bool full = false;
      while (i < s.size() && isDigit(s[i])) {
        hadFrac = true;
        // frac and scale must grow together, since only their ratio counts. Once full is set,
        // neither changes again.
        if (!full && frac <= (std::numeric_limits<uint64_t>::max() - 9) / 10) {
          frac = frac * 10 + static_cast<uint64_t>(s[i] - '0');
          scale *= 10;
        } else {
          full = true;
        }
        ++i;
      }
    }
    // "1." and ".5" pass; "." and "abc" have no digit on either side.
    if (!hadWhole && !hadFrac) return invalid(text);
    s.remove_prefix(i);

    // A unit runs up to the next digit or point, so a space becomes part of it: "1 s" fails with
    // the unit " s".
    size_t u = 0;
    while (u < s.size() && s[u] != '.' && !isDigit(s[u])) ++u;
    if (u == 0) {
      return base::Fail(base::Error("missing unit in duration " + base::quote(text)));
    }
    uint64_t unit = unitNanos(s.substr(0, u));
    if (unit == 0) {
      return base::Fail(
          base::Error("unknown unit " + base::quote(s.substr(0, u)) + " in duration " + base::quote(text)));
    }
    s.remove_prefix(u);

    // For hours the positive quotient is 2562047, so 2562048h is refused here before the product
    // is formed.
    if (whole > limit / unit) return invalid(text);
    uint64_t value = whole * unit;
    // For "1.5h", frac is 5 and scale 10, which adds 5 * 360'000'000'000 ns to the whole hour. The
    // cast drops any part of a nanosecond.
    if (frac > 0) {
      // Below one unit, so it fits; the double keeps ample precision for
      // the nanoseconds that matter.
      value += static_cast<uint64_t>(static_cast<double>(frac) * (static_cast<double>(unit) / scale));
      if (value > limit) return invalid(text);
    }
    // total never exceeds limit, so this subtraction cannot wrap, whereas total + value is only
    // formed once it is known to fit.
    if (value > limit - total) return invalid(text);
    total += value;
  }
  if (negative) {
    // Negating while unsigned also covers 2^63, which stays 2^63 and converts to INT64_MIN.
    return nanoseconds(static_cast<int64_t>(0 - total));
  }
  return nanoseconds(static_cast<int64_t>(total));
}

namespace {
// Appends `v` / 10^digits as a decimal with the fraction's trailing zeros
// (and a bare point) left out.
void fixed(std::string& out, uint64_t v, int digits) {
  uint64_t pow = 1;
  for (int k = 0; k < digits; ++k) pow *= 10;
  out += std::to_string(v / pow);
  uint64_t frac = v % pow;
  if (frac == 0) return;
  std::string f(static_cast<size_t>(digits), '0');
  // Filling from the right keeps leading zeros: a remainder of 1 with 9 digits becomes
  // "000000001".
  for (int k = digits - 1; k >= 0; --k) {
    f[static_cast<size_t>(k)] = static_cast<char>('0' + frac % 10);
    frac /= 10;
  }
  while (f.back() == '0') f.pop_back();
  out += '.';
  out += f;
}
}  // namespace

std::string formatDuration(nanoseconds d) {
  int64_t n = d.count();
  if (n == 0) return "0s";
  std::string out;
  if (n < 0) out += '-';
  // Negated as unsigned because -INT64_MIN would overflow int64_t.
  uint64_t mag = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
  if (mag < 1'000'000'000) {
    if (mag < 1'000) {
      out += std::to_string(mag);
      out += "ns";
    } else if (mag < 1'000'000) {
      fixed(out, mag, 3);
      out += "\u00b5s";
    } else {
      fixed(out, mag, 6);
      out += "ms";
    }
    return out;
  }
  uint64_t hours = mag / 3'600'000'000'000;
  uint64_t rest = mag % 3'600'000'000'000;
  uint64_t minutes = rest / 60'000'000'000;
  uint64_t secondsNs = rest % 60'000'000'000;
  if (hours > 0) {
    out += std::to_string(hours);
    out += 'h';
  }
  // Minutes appear even when zero once there are hours, giving "1h0m0s".
  if (hours > 0 || minutes > 0) {
    out += std::to_string(minutes);
    out += 'm';
  }
  fixed(out, secondsNs, 9);
  out += 's';
  return out;
}

}  // namespace flags
