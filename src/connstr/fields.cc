/*
 * Cuts a server name into fields and reads a field as an integer, telling bad form apart from a
 * value too large. CheckServerName splits first, then reads single fields with readInteger.
 */
#include "connstr/fields.h"

#include <limits>

#include "base/unicode.h"
#include "connstr/connection.h"

namespace connstr {

Integer readInteger(std::string_view s) {
  Integer r;
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return r;
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  int64_t v = 0;
  bool overflow = false;
  for (char c : s) {
    if (c < '0' || c > '9') return r;
    const int d = c - '0';
    // Keeps scanning after an overflow, since a later non-digit still makes the text invalid.
    if (overflow) continue;
    // Accumulate on the sign's side so that the smallest value fits too.
    if (negative) {
      if (v < (kMin + d) / 10)
        overflow = true;
      else
        v = v * 10 - d;
    } else {
      // Tests before multiplying, as signed overflow is undefined: with v at 922337203685477580, a
      // 7 still fits and an 8 does not.
      if (v > (kMax - d) / 10)
        overflow = true;
      else
        v = v * 10 + d;
    }
  }
  r.valid = true;
  r.inRange = !overflow;
  r.value = overflow ? (negative ? kMin : kMax) : v;
  return r;
}

std::vector<std::string> splitFields(std::string_view s) {
  std::vector<std::string> fields;
  std::string cur;
  while (!s.empty()) {
    size_t len = 1;
    const int32_t cp = base::decodeRune(s, &len);
    if (cp >= 0 && hostSplitter(static_cast<char32_t>(cp))) {
      if (!cur.empty()) fields.push_back(std::move(cur));
      cur.clear();
    } else {
      cur.append(s.substr(0, len));
    }
    s.remove_prefix(len);
  }
  if (!cur.empty()) fields.push_back(std::move(cur));
  return fields;
}

}  // namespace connstr
