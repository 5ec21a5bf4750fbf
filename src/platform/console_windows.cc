#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <streambuf>
#include <string>

#include "platform/console.h"
#include "platform/console_windows.h"
#include "platform/sgr.h"
#include "platform/winapi.h"

namespace platform {

namespace {

// The reason for a write that took nothing without saying why.
std::error_code failure() { return std::make_error_code(std::errc::io_error); }

// Collects what the stream is given and, at each flush, writes it to the
// console as runs of text in their colours.
class ConsoleBuf final : public ReasonBuf {
 public:
  ConsoleBuf(win::ConsoleDevice& console, WORD initial) : console_(console), sgr_(initial) {}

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
    lastError_ = {};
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
      console_.setAttributes(run.attributes);
      const std::wstring w = win::wide(run.text);
      size_t done = 0;
      while (ok && done < w.size()) {
        DWORD written = 0;
        size_t chunk = std::min<size_t>(w.size() - done, win::kConsoleWriteUnits);
        // A surrogate pair cut between two writes would show as two
        // replacement characters.
        const wchar_t last = w[done + chunk - 1];
        if (done + chunk < w.size() && chunk > 1 && last >= 0xD800 && last <= 0xDBFF) --chunk;
        const std::error_code wrote = console_.write(w.data() + done, static_cast<DWORD>(chunk), written);
        ok = !wrote && written > 0;
        if (!ok) lastError_ = wrote ? wrote : failure();
        done += written;
      }
      if (!ok) break;
    }
    // Text written by others (standard error shares the console) continues
    // in the colour the sequences asked for, as on a console that reads them.
    console_.setAttributes(sgr_.attributes());
    return ok ? 0 : -1;
  }

 private:
  static constexpr size_t kFlushAt = win::kConsoleFlushBytes;
  win::ConsoleDevice& console_;
  SgrTranslator sgr_;
  std::string buffer_;
};

class SystemConsole final : public win::ConsoleDevice {
 public:
  explicit SystemConsole(HANDLE handle) : handle_(handle) {}
  void setAttributes(WORD attributes) override { SetConsoleTextAttribute(handle_, attributes); }
  std::error_code write(const wchar_t* text, DWORD n, DWORD& written) override {
    if (!WriteConsoleW(handle_, text, n, &written, nullptr)) return win::lastError();
    return {};
  }

 private:
  HANDLE handle_;
};

// Hands every write straight to the standard output handle, bytes as they
// are ("\n" included), keeping the system's reason for a failure.
class HandleBuf final : public DirectBuf {
 public:
  explicit HandleBuf(HANDLE out) : out_(out) {}

 protected:
  bool writeAll(const char* s, size_t n) override {
    lastError_ = {};
    while (n > 0) {
      DWORD written = 0;
      const DWORD chunk = static_cast<DWORD>(std::min<size_t>(n, 1 << 20));
      if (!WriteFile(out_, s, chunk, &written, nullptr)) {
        lastError_ = win::lastError();
        return false;
      }
      if (written == 0) {
        lastError_ = failure();
        return false;
      }
      s += written;
      n -= written;
    }
    return true;
  }

 private:
  HANDLE out_;
};

// Writes through the C runtime's descriptor 1, which applies its text
// mode; the runtime's errno is read right after the failed call.
class RuntimeBuf final : public DirectBuf {
 protected:
  bool writeAll(const char* s, size_t n) override {
    lastError_ = {};
    std::fflush(stdout);  // whatever the runtime's own stream holds goes first
    while (n > 0) {
      const unsigned chunk = static_cast<unsigned>(std::min<size_t>(n, 1 << 20));
      const int done = _write(1, s, chunk);
      if (done < 0) {
        lastError_ = std::error_code(errno, std::generic_category());
        return false;
      }
      if (done == 0) {
        lastError_ = failure();
        return false;
      }
      s += done;
      n -= static_cast<size_t>(done);
    }
    return true;
  }
};

std::ostream* handleStream(HANDLE out) {
  // Lives for the whole process, like std::cout.
  static HandleBuf buf(out);
  static std::ostream stream(&buf);
  return &stream;
}

std::ostream* chooseStream() {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) {
    // No standard output at all: the runtime's stream reports the failures.
    _setmode(_fileno(stdout), _O_BINARY);
    return &std::cout;
  }
  DWORD mode = 0;
  // A file or a pipe, or a console that reads the sequences itself.
  if (!GetConsoleMode(out, &mode) ||
      SetConsoleMode(out, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
    return handleStream(out);
  }
  CONSOLE_SCREEN_BUFFER_INFO info{};
  WORD initial = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;
  if (GetConsoleScreenBufferInfo(out, &info)) initial = info.wAttributes;
  // Lives for the whole process, like std::cout.
  static SystemConsole console(out);
  static ConsoleBuf buf(console, initial);
  static std::ostream stream(&buf);
  return &stream;
}

}  // namespace

std::unique_ptr<ReasonBuf> win::consoleBuf(win::ConsoleDevice& device, WORD initial) {
  return std::make_unique<ConsoleBuf>(device, initial);
}

std::ostream& colourStdout() {
  static std::ostream* stream = chooseStream();
  return *stream;
}

std::ostream& plainStdout() {
  // Lives for the whole process, like std::cout.
  static RuntimeBuf buf;
  static std::ostream stream(&buf);
  return stream;
}

}  // namespace platform
