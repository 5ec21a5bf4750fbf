/*
 * Writes each message as one stamped line, which is built whole and then written and flushed while
 * a mutex is held.
 */
#include "log/plain.h"

#include "log/timefmt.h"

namespace logging {

PlainLogger::PlainLogger(std::ostream& out, Clock clock) : out_(out), clock_(std::move(clock)) {}

std::string PlainLogger::line(const LocalTime& t, std::string_view message) {
  std::string out = plainStamp(t);
  out += ' ';
  out += message;
  // The empty() test must come first, since back() needs a character; an empty message still ends
  // its line.
  if (message.empty() || message.back() != '\n') out += '\n';
  return out;
}

std::string PlainLogger::joinArgs(std::span<const Arg> values) {
  std::string out;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += ' ';
    values[i].append(out, 'v');
  }
  return out;
}

void PlainLogger::print(std::string_view message) {
  // The clock is read under the lock too, so stamps are taken in the order the lines are written.
  std::lock_guard<std::mutex> lock(mu_);
  std::string text = line(clock_(), message);
  out_.write(text.data(), static_cast<std::streamsize>(text.size()));
  out_.flush();
  // Nowhere better to report a failed log write; keep the stream usable.
  if (!out_) out_.clear();
}

}  // namespace logging
