#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>

#include "base/quote.h"
#include "log/format.h"
#include "log/level.h"
#include "log/localtime.h"

namespace logging {

// Ends the process with a status; the default skips every handler that a
// normal end would run.
using ExitFn = std::function<void(int status)>;
void exitNow(int status);

// The levelled, coloured console log. Every line reads
//   ESC "[36mINFO" ESC "[0m[15:04:05] " message-padded-to-44 " " "\n"
// with the message's control characters escaped (base::appendControlsEscaped;
// a message whose line breaks are meant, such as a diagnostic's detail, keeps
// its line feeds and tabs), and reaches `out` in one write under a lock, so
// lines from several threads never mix. The current level starts at info.
class Logger {
 public:
  // `err` receives "Failed to write to log, ..." when a line cannot be
  // written to `out`; `exit` ends the process after a fatal line.
  Logger(std::ostream& out, std::ostream& err, Clock clock = systemClock(), ExitFn exit = exitNow);

  Logger(const Logger&) = delete;
  Logger& operator=(const Logger&) = delete;

  void setLevel(Level level) { level_.store(static_cast<int>(level), std::memory_order_relaxed); }
  Level level() const { return static_cast<Level>(level_.load(std::memory_order_relaxed)); }

  // Whether a line of `level` would be written now.
  bool enabled(Level level) const { return static_cast<int>(level) <= level_.load(std::memory_order_relaxed); }

  // Writes `message` at `level` when the level is enabled.
  void log(Level level, std::string_view message, base::Controls keep = base::Controls::EscapeAll);

  // After a line could not be written: note every failed line on `err` and
  // go on trying (the default), or note the first failure alone and drop
  // every later line (a run whose exit status reports the failure).
  enum class OnWriteFailure { NoteEach, NoteFirstAndStop };
  void setOnWriteFailure(OnWriteFailure how) { onFailure_ = how; }
  // Whether any line could not be written.
  bool writeFailed() const { return failed_.load(std::memory_order_relaxed); }

  // Fills `fmt` (see format.h) only when the line will be written.
  template <typename... A>
  void logf(Level level, std::string_view fmt, const A&... args) {
    if (enabled(level)) log(level, format(fmt, args...));
  }

  // Writes a fatal line, then ends the process with status 1.
  void fatal(std::string_view message);
  template <typename... A>
  void fatalf(std::string_view fmt, const A&... args) {
    fatal(format(fmt, args...));
  }

  // The whole line for `message` at `level` and time `t`, as log() writes it.
  static std::string line(Level level, const LocalTime& t, std::string_view message,
                          base::Controls keep = base::Controls::EscapeAll);

 private:
  std::ostream& out_;
  std::ostream& err_;
  Clock clock_;
  ExitFn exit_;
  std::atomic<int> level_{static_cast<int>(Level::Info)};
  OnWriteFailure onFailure_ = OnWriteFailure::NoteEach;
  std::atomic<bool> failed_{false};
  std::mutex mu_;
};

}  // namespace logging
