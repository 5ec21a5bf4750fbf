#include "log/console.h"

#include <cstdlib>
#include <system_error>

#include "base/error.h"
#include "base/quote.h"
#include "base/unicode.h"
#include "log/timefmt.h"
#include "platform/console.h"

namespace logging {

namespace {
constexpr size_t kMessageWidth = 44;
}  // namespace

void exitNow(int status) { std::_Exit(status); }

Logger::Logger(std::ostream& out, std::ostream& err, Clock clock, ExitFn exit)
    : out_(out), err_(err), clock_(std::move(clock)), exit_(std::move(exit)) {}

std::string Logger::line(Level level, const LocalTime& t, std::string_view message, base::Controls keep) {
  if (!message.empty() && message.back() == '\n') message.remove_suffix(1);
  std::string out;
  out.reserve(message.size() + 64);
  out += "\x1b[";
  out += std::to_string(levelColour(level));
  out += 'm';
  out += levelTag(level);
  out += "\x1b[0m[";
  out += clockText(t);
  out += "] ";
  // Text from files (names, keys, paths) must not reach the terminal as
  // control sequences; the padding counts what is shown.
  const size_t start = out.size();
  base::appendControlsEscaped(out, message, keep);
  size_t width = base::runeCount(std::string_view(out).substr(start));
  if (width < kMessageWidth) out.append(kMessageWidth - width, ' ');
  out += " \n";
  return out;
}

void Logger::log(Level level, std::string_view message, base::Controls keep) {
  if (!enabled(level)) return;
  std::lock_guard<std::mutex> lock(mu_);
  if (onFailure_ == OnWriteFailure::NoteFirstAndStop && writeFailed()) return;
  // The time is read under the lock, so lines appear in time order.
  std::string text = line(level, clock_(), message, keep);
  out_.write(text.data(), static_cast<std::streamsize>(text.size()));
  out_.flush();
  if (!out_) {
    // The system's reason where the stream's buffer kept it; else only
    // that the stream failed.
    std::error_code reason = platform::lastWriteError(out_);
    if (!reason) reason = std::make_error_code(std::io_errc::stream);
    out_.clear();
    failed_.store(true, std::memory_order_relaxed);
    std::string note = "Failed to write to log, " + base::reasonText(reason) + "\n";
    err_.write(note.data(), static_cast<std::streamsize>(note.size()));
    err_.flush();
  }
}

void Logger::fatal(std::string_view message) {
  log(Level::Fatal, message);
  exit_(1);
}

}  // namespace logging
