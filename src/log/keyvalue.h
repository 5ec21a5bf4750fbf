#pragma once

#include <mutex>
#include <ostream>
#include <string>
#include <string_view>

#include "log/format.h"
#include "log/level.h"
#include "log/localtime.h"

namespace logging {

// The levelled logger left unconfigured: lines of info level and more severe,
// each three key=value pairs, never coloured:
//   time="2006-01-02T15:04:05+01:00" level=error msg="bad row: [a b]"
// A value made only of ASCII letters, digits and - . _ / @ ^ + is written
// bare, any other in quotes as base::quote() writes it.
class KeyValueLogger {
 public:
  explicit KeyValueLogger(std::ostream& out, Clock clock = systemClock());

  KeyValueLogger(const KeyValueLogger&) = delete;
  KeyValueLogger& operator=(const KeyValueLogger&) = delete;

  bool enabled(Level level) const { return static_cast<int>(level) <= static_cast<int>(Level::Info); }

  void log(Level level, std::string_view message);

  template <typename... A>
  void logf(Level level, std::string_view fmt, const A&... args) {
    if (enabled(level)) log(level, format(fmt, args...));
  }

  // The whole line for `message` at `level` and time `t`, as log() writes it.
  static std::string line(Level level, const LocalTime& t, std::string_view message);

 private:
  std::ostream& out_;
  Clock clock_;
  std::mutex mu_;
};

}  // namespace logging
