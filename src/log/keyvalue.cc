/*
 * Writes each log message as one line of time, level and msg pairs, quoting values where needed.
 * log() drops levels below info, then builds and writes the line under a lock, so concurrent lines
 * neither mix nor run out of time order.
 */
#include "log/keyvalue.h"

#include "base/quote.h"
#include "log/timefmt.h"

namespace logging {

namespace {
// An empty value counts as bare, so an empty message ends the line with "msg=" and no quotes.
bool bare(std::string_view v) {
  for (char c : v) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
              c == '_' || c == '/' || c == '@' || c == '^' || c == '+';
    if (!ok) return false;
  }
  return true;
}

void pair(std::string& out, std::string_view key, std::string_view value) {
  out += key;
  out += '=';
  out += bare(value) ? std::string(value) : base::quote(value);
}
}  // namespace

KeyValueLogger::KeyValueLogger(std::ostream& out, Clock clock) : out_(out), clock_(std::move(clock)) {}

std::string KeyValueLogger::line(Level level, const LocalTime& t, std::string_view message) {
  std::string out;
  pair(out, "time", rfc3339(t));
  out += ' ';
  pair(out, "level", levelName(level));
  out += ' ';
  pair(out, "msg", message);
  out += '\n';
  return out;
}

void KeyValueLogger::log(Level level, std::string_view message) {
  if (!enabled(level)) return;
  std::lock_guard<std::mutex> lock(mu_);
  std::string text = line(level, clock_(), message);
  out_.write(text.data(), static_cast<std::streamsize>(text.size()));
  out_.flush();
  // Without this, the stream would refuse every later line after one failed write.
  if (!out_) out_.clear();
}

}  // namespace logging
