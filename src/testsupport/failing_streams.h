#pragma once

#include <streambuf>
#include <system_error>

#include "platform/console.h"

// Stream buffers whose every write fails, for tests of what a program does
// when its output cannot be written.
namespace testsupport {

// Refuses every write without a reason, as a closed pipe does to a stream.
class BrokenBuf : public std::streambuf {
 protected:
  int_type overflow(int_type) override { return traits_type::eof(); }
  std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

// Refuses every write with the system's reason, as standard output on a
// full disk does.
class FullBuf : public platform::ReasonBuf {
 protected:
  int_type overflow(int_type) override {
    lastError_ = std::make_error_code(std::errc::no_space_on_device);
    return traits_type::eof();
  }
  std::streamsize xsputn(const char*, std::streamsize) override {
    lastError_ = std::make_error_code(std::errc::no_space_on_device);
    return 0;
  }
};

}  // namespace testsupport
