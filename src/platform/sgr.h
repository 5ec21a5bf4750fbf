#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Turns text with SGR escape sequences (ESC "[" parameters "m") into runs of
// plain text, each with the console text attributes it is to be shown in:
// what a console that does not interpret escape sequences itself needs.
namespace platform {

// Console text attributes: the foreground colour in the low four bits (blue
// 1, green 2, red 4, intensity 8), the background in the next four.
using ConsoleAttributes = uint16_t;

struct ConsoleRun {
  ConsoleAttributes attributes = 0;
  std::string text;

  bool operator==(const ConsoleRun&) const = default;
};

class SgrTranslator {
 public:
  // `initial` is what the console showed at start-up; parameter 0 (and an
  // empty parameter list) brings it back.
  explicit SgrTranslator(ConsoleAttributes initial) : initial_(initial), current_(initial) {}

  // The runs of the next piece of output, neighbours of equal attributes
  // joined. SGR sequences become attribute changes, other escape sequences
  // are dropped, and a sequence cut at the end of `bytes` is kept for the
  // next call.
  std::vector<ConsoleRun> feed(std::string_view bytes);

  // The attributes that text written now would get.
  ConsoleAttributes attributes() const { return current_; }

 private:
  void apply(std::string_view params);
  void append(std::vector<ConsoleRun>& runs, char c) const;

  ConsoleAttributes initial_;
  ConsoleAttributes current_;
  std::string pending_;    // the unfinished escape sequence, ESC included
  bool bold_ = false;      // SGR 1 asked for intense colours
  bool overlong_ = false;  // the unfinished sequence outgrew pending_
};

}  // namespace platform
