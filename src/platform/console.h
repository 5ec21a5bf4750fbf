#pragma once

#include <ostream>
#include <streambuf>
#include <system_error>

namespace platform {

// Standard output for a log whose lines carry SGR colour sequences. Where
// standard output is a console that shows such sequences as colours, or a
// file or a pipe, the bytes pass unchanged (with no line-end translation).
// On a Windows console that does not interpret them, they become the
// console's text colours: parameter 0 restores the colours of start-up, and
// other escape sequences are dropped. A failed write sets the stream's
// badbit, and lastWriteError() gives the system's reason. The first call
// decides; later calls return the same stream.
std::ostream& colourStdout();

// Standard output for plain text, written as the C runtime writes it (on
// Windows in its text mode, "\n" as "\r\n"), but with no buffer of its
// own and with the system's reason for a failed write kept: a failed write
// sets the stream's badbit, and lastWriteError() gives the reason. The
// same stream on every call.
std::ostream& plainStdout();

// A stream buffer that keeps the system's reason for its last failed write
// (a stream's own state says only that a write failed).
class ReasonBuf : public std::streambuf {
 public:
  std::error_code lastError() const { return lastError_; }

 protected:
  std::error_code lastError_;
};

// A ReasonBuf with no buffer of its own: every write goes at once to
// writeAll, which writes all of it or keeps the reason and says false.
class DirectBuf : public ReasonBuf {
 protected:
  int_type overflow(int_type ch) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  virtual bool writeAll(const char* s, size_t n) = 0;
};

// The reason the last failed write to `out` failed, when its buffer is a
// ReasonBuf; an empty code otherwise or when nothing has failed.
std::error_code lastWriteError(const std::ostream& out);

}  // namespace platform
