#pragma once

// The colour writer that colourStdout() puts on a Windows console that does
// not read SGR sequences itself, over the two console calls it makes, so
// that tests can hand it a console of their own. Only *_windows.cc files
// include this header.
#include <memory>
#include <system_error>

#include "platform/console.h"
#include "platform/winapi.h"

namespace platform::win {

// What the writer asks of a console.
class ConsoleDevice {
 public:
  virtual ~ConsoleDevice() = default;
  // SetConsoleTextAttribute.
  virtual void setAttributes(WORD attributes) = 0;
  // WriteConsoleW: writes up to `n` units of `text` and says how many in
  // `written`; the system's reason when it fails.
  virtual std::error_code write(const wchar_t* text, DWORD n, DWORD& written) = 0;
};

// The writer collects the stream's bytes and writes them to the console at
// each flush, and whenever this many have gathered.
inline constexpr size_t kConsoleFlushBytes = size_t{1} << 14;
// The most UTF-16 units it hands the console in one write.
inline constexpr size_t kConsoleWriteUnits = 8192;

// A stream buffer writing to `device`, which must outlive it: at each flush
// the text is turned into runs in their colours (SGR 0 restores `initial`),
// each written as UTF-16 until the console has taken all of it, never
// cutting a surrogate pair between two writes of its own. A UTF-8 character
// cut at the end of what was gathered waits for its other bytes.
// After every flush, failed or not, the console is left in the colour the
// sequences asked for, for text that others write. A failed write makes the
// flush fail; lastError() then gives the reason.
std::unique_ptr<ReasonBuf> consoleBuf(ConsoleDevice& device, WORD initial);

}  // namespace platform::win
