#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <streambuf>
#include <string>

#include "platform/console.h"
#include "platform/sgr.h"
#include "platform/winapi.h"

namespace platform {

namespace {

// Collects what the stream is given and, at each flush, writes it to the
// console as runs of text in their colours.
class ConsoleBuf final : public std::streambuf {
 public:
  ConsoleBuf(HANDLE console, WORD initial) : console_(console), sgr_(initial) {}

 protected:
  int_type overflow(int_type ch) override {
    if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
    buffer_ += traits_type::to_char_type(ch);
    if (buffer_.size() >= kFlushAt && sync() != 0) return traits_type::eof();
    return ch;
  }

  std::streamsize xsputn(const char* s, std::streamsize n) override {
    buffer_.append(s, static_cast<size_t>(n));
    if (buffer_.size() >= kFlushAt && sync() != 0) return 0;
    return n;
  }

  int sync() override {
    if (buffer_.empty()) return 0;
    // A UTF-8 character cut at the end waits for its remaining bytes.
    size_t keep = 0;
    for (size_t i = buffer_.size(); i > 0 && buffer_.size() - i < 4; --i) {
      const unsigned char c = static_cast<unsigned char>(buffer_[i - 1]);
      if ((c & 0xC0) == 0x80) continue;
      if (c >= 0xC0) {
        const size_t need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        if (buffer_.size() - (i - 1) < need) keep = buffer_.size() - (i - 1);
      }
      break;
    }
    const std::string text = buffer_.substr(0, buffer_.size() - keep);
    buffer_.erase(0, buffer_.size() - keep);
    bool ok = true;
    for (const ConsoleRun& run : sgr_.feed(text)) {
      SetConsoleTextAttribute(console_, run.attributes);
      const std::wstring w = win::wide(run.text);
      size_t done = 0;
      while (ok && done < w.size()) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(w.size() - done, 8192));
        ok = WriteConsoleW(console_, w.data() + done, chunk, &written, nullptr) != 0 && written > 0;
        done += written;
      }
      if (!ok) break;
    }
    // Text written by others (standard error shares the console) continues
    // in the colour the sequences asked for, as on a console that reads them.
    SetConsoleTextAttribute(console_, sgr_.attributes());
    return ok ? 0 : -1;
  }

 private:
  static constexpr size_t kFlushAt = 1 << 14;
  HANDLE console_;
  SgrTranslator sgr_;
  std::string buffer_;
};

std::ostream* chooseStream() {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (out == nullptr || out == INVALID_HANDLE_VALUE || !GetConsoleMode(out, &mode)) {
    // A file or a pipe: the bytes go out as they are, "\n" included.
    _setmode(_fileno(stdout), _O_BINARY);
    return &std::cout;
  }
  if (SetConsoleMode(out, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
    _setmode(_fileno(stdout), _O_BINARY);
    return &std::cout;
  }
  CONSOLE_SCREEN_BUFFER_INFO info{};
  WORD initial = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;
  if (GetConsoleScreenBufferInfo(out, &info)) initial = info.wAttributes;
  // Lives for the whole process, like std::cout.
  static ConsoleBuf buf(out, initial);
  static std::ostream stream(&buf);
  return &stream;
}

}  // namespace

std::ostream& colourStdout() {
  static std::ostream* stream = chooseStream();
  return *stream;
}

}  // namespace platform
