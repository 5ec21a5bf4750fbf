#include "platform/sgr.h"

#include <cstddef>

namespace platform {

namespace {

// An escape sequence longer than this is not one a log writes; it is
// dropped rather than held without bound.
constexpr size_t kLongestSequence = 64;

constexpr char kEsc = '\x1b';

// SGR colour numbers run black, red, green, yellow, blue, magenta, cyan,
// white; console attributes spell the same colours as blue/green/red bits.
constexpr ConsoleAttributes kColourBits[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr ConsoleAttributes kForeground = 0x0F;
constexpr ConsoleAttributes kBackground = 0xF0;
constexpr ConsoleAttributes kIntensity = 0x08;

bool isParameterByte(char c) { return c >= 0x30 && c <= 0x3F; }
bool isIntermediateByte(char c) { return c >= 0x20 && c <= 0x2F; }
bool isFinalByte(char c) { return c >= 0x40 && c <= 0x7E; }

}  // namespace

void SgrTranslator::append(std::vector<ConsoleRun>& runs, char c) const {
  if (runs.empty() || runs.back().attributes != current_) runs.push_back({current_, {}});
  runs.back().text += c;
}

void SgrTranslator::apply(std::string_view params) {
  // Split at ';'; an empty field counts as 0. A field with other parameter
  // bytes (':' or '<' and the like) stops the reading.
  std::vector<int> numbers;
  int value = 0;
  bool ok = true;
  for (char c : params) {
    if (c == ';') {
      numbers.push_back(value);
      value = 0;
    } else if (c >= '0' && c <= '9') {
      value = value > 9999 ? value : value * 10 + (c - '0');
    } else {
      ok = false;
      break;
    }
  }
  if (!ok) return;
  numbers.push_back(value);

  auto setForeground = [this](ConsoleAttributes bits) {
    current_ = static_cast<ConsoleAttributes>((current_ & ~kForeground) | bits);
  };
  auto setBackground = [this](ConsoleAttributes bits) {
    current_ = static_cast<ConsoleAttributes>((current_ & ~kBackground) | (bits << 4));
  };
  for (size_t i = 0; i < numbers.size(); ++i) {
    const int n = numbers[i];
    if (n == 0) {
      current_ = initial_;
      bold_ = false;
    } else if (n == 1) {
      bold_ = true;
      current_ |= kIntensity;
    } else if (n == 22) {
      bold_ = false;
      current_ &= static_cast<ConsoleAttributes>(~kIntensity);
    } else if (n >= 30 && n <= 37) {
      setForeground(kColourBits[n - 30] | (bold_ ? kIntensity : 0));
    } else if (n == 39) {
      setForeground(initial_ & kForeground);
    } else if (n >= 40 && n <= 47) {
      setBackground(kColourBits[n - 40]);
    } else if (n == 49) {
      setBackground((initial_ & kBackground) >> 4);
    } else if (n >= 90 && n <= 97) {
      setForeground(kColourBits[n - 90] | kIntensity);
    } else if (n >= 100 && n <= 107) {
      setBackground(kColourBits[n - 100] | kIntensity);
    } else if ((n == 38 || n == 48) && i + 1 < numbers.size()) {
      // 256-colour and true-colour forms have no console attribute; their
      // arguments are skipped so they are not read as colours themselves.
      i += numbers[i + 1] == 5 ? 2 : numbers[i + 1] == 2 ? 4 : 1;
    }
    // Others (underline, blink, reverse, ...) have no console attribute.
  }
}

std::vector<ConsoleRun> SgrTranslator::feed(std::string_view bytes) {
  std::vector<ConsoleRun> runs;
  for (char c : bytes) {
    if (pending_.empty()) {
      if (c == kEsc) {
        pending_ += c;
      } else {
        append(runs, c);
      }
      continue;
    }
    if (pending_.size() == 1 && c == '[') {
      pending_ += c;
      continue;
    }
    if (pending_.size() == 1 || pending_[1] != '[') {
      // ESC, intermediate bytes and one final byte (such as ESC "(B"):
      // dropped whole.
      if (isIntermediateByte(c) && pending_.size() < kLongestSequence) {
        pending_ += c;
      } else {
        pending_.clear();
      }
      continue;
    }
    // Inside ESC "[" ...: parameters, then intermediates, then the final byte.
    if (isParameterByte(c) || isIntermediateByte(c)) {
      // Past the limit the sequence is still read to its end, but no
      // longer kept, and then dropped.
      if (pending_.size() < kLongestSequence) {
        pending_ += c;
      } else {
        overlong_ = true;
      }
      continue;
    }
    if (isFinalByte(c)) {
      if (c == 'm' && !overlong_) apply(std::string_view(pending_).substr(2));
      pending_.clear();
      overlong_ = false;
      continue;
    }
    // A byte that cannot belong to the sequence ends it; the sequence is
    // dropped and the byte shown as text.
    pending_.clear();
    overlong_ = false;
    if (c == kEsc) {
      pending_ += c;
    } else {
      append(runs, c);
    }
  }
  return runs;
}

}  // namespace platform
