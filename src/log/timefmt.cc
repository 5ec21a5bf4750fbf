/*
 * Builds the text forms of a broken-down moment from shared helpers that append to the caller's
 * string. Fields are written as given: nothing is range-checked, and the offset is printed but not
 * applied to the hour.
 */
#include "log/timefmt.h"

#include <cstdio>
#include <cstdlib>

namespace logging {

namespace {
// Two digits with a leading zero; wider values are written whole.
void two(std::string& out, int v) {
  // A negative value gets no padding, as the zero would land before its sign.
  if (v >= 0 && v < 10) out += '0';
  out += std::to_string(v);
}

void date(std::string& out, const LocalTime& t, char sep) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d", t.year);
  out += buf;
  out += sep;
  two(out, t.month);
  out += sep;
  two(out, t.day);
}

void offset(std::string& out, int seconds, bool colon) {
  out += seconds < 0 ? '-' : '+';
  // Works on the magnitude because the sign is already written: -12600 seconds give 210 minutes,
  // hence "-0330" or "-03:30".
  int m = std::abs(seconds) / 60;
  two(out, m / 60);
  if (colon) out += ':';
  two(out, m % 60);
}
}  // namespace

std::string clockText(const LocalTime& t) {
  std::string out;
  two(out, t.hour);
  out += ':';
  two(out, t.minute);
  out += ':';
  two(out, t.second);
  return out;
}

std::string plainStamp(const LocalTime& t) {
  std::string out;
  date(out, t, '/');
  out += ' ';
  out += clockText(t);
  return out;
}

std::string rfc3339(const LocalTime& t) {
  std::string out;
  date(out, t, '-');
  out += 'T';
  out += clockText(t);
  if (t.offsetSeconds == 0) {
    out += 'Z';
  } else {
    offset(out, t.offsetSeconds, true);
  }
  return out;
}

std::string tickText(const LocalTime& t, std::chrono::nanoseconds sinceStart) {
  std::string out;
  date(out, t, '-');
  out += ' ';
  out += clockText(t);
  if (t.nanosecond != 0) {
    char buf[16];
    std::snprintf(buf, sizeof buf, ".%09d", t.nanosecond);
    // The loop needs no empty check, since a non-zero fraction holds another digit to stop at:
    // 120000 gives ".000120000", then ".00012".
    std::string frac = buf;
    while (frac.back() == '0') frac.pop_back();
    out += frac;
  }
  out += ' ';
  offset(out, t.offsetSeconds, false);
  out += ' ';
  if (t.zone.empty()) {
    offset(out, t.offsetSeconds, false);
  } else {
    out += t.zone;
  }
  auto ns = sinceStart.count();
  out += " m=";
  out += ns < 0 ? '-' : '+';
  // Negating as unsigned also gives the right magnitude for the smallest int64 value, where signed
  // negation would overflow.
  uint64_t mag = ns < 0 ? 0 - static_cast<uint64_t>(ns) : static_cast<uint64_t>(ns);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%llu.%09llu", static_cast<unsigned long long>(mag / 1'000'000'000),
                static_cast<unsigned long long>(mag % 1'000'000'000));
  out += buf;
  return out;
}

}  // namespace logging
