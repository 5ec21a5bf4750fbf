#pragma once

#include <mutex>
#include <ostream>
#include <string>
#include <string_view>

#include "log/format.h"
#include "log/localtime.h"

namespace logging {

// The plain date-time log: "2006/01/02 15:04:05 message\n", a line feed
// added unless the message ends in one. No level, no colour.
class PlainLogger {
 public:
  explicit PlainLogger(std::ostream& out, Clock clock = systemClock());

  PlainLogger(const PlainLogger&) = delete;
  PlainLogger& operator=(const PlainLogger&) = delete;

  void print(std::string_view message);

  // The values as %v writes them, joined by single blanks.
  template <typename... A>
  void println(const A&... values) {
    const std::array<Arg, sizeof...(A)> list{Arg(values)...};
    print(joinArgs(list));
  }

  template <typename... A>
  void printf(std::string_view fmt, const A&... args) {
    print(format(fmt, args...));
  }

  // The whole line for `message` at time `t`, as print() writes it.
  static std::string line(const LocalTime& t, std::string_view message);

 private:
  static std::string joinArgs(std::span<const Arg> values);

  std::ostream& out_;
  Clock clock_;
  std::mutex mu_;
};

}  // namespace logging
