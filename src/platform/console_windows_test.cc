// The colour writer for a Windows console that does not read SGR sequences,
// driven through a console of the test's own: what reaches the console,
// call by call, when a UTF-8 character is cut at the flush boundary, when
// the console takes only part of a write or refuses it, and which colour
// the console is left in.
#ifdef _WIN32

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "platform/console_windows.h"

namespace platform {
namespace {

// Records every call as one line: "attr 0x07", or "write TEXT" with the
// units the console took (in UTF-8). It takes at most `most` units a call,
// and refuses the call numbered `refuse` (from 1) with `reason`, or
// takes nothing from it when there is no reason.
class FakeConsole final : public win::ConsoleDevice {
 public:
  size_t most = SIZE_MAX;
  std::optional<int> refuse;
  std::error_code reason;
  std::string log;
  std::wstring units;  // everything the console took, in order
  std::string text() const { return win::utf8(units); }

  void setAttributes(WORD attributes) override {
    char line[32];
    std::snprintf(line, sizeof line, "attr 0x%02x\n", static_cast<unsigned>(attributes));
    log += line;
  }

  std::error_code write(const wchar_t* s, DWORD n, DWORD& written) override {
    ++writes_;
    written = 0;
    if (refuse && *refuse == writes_) {
      log += "write refused\n";
      return reason;
    }
    written = static_cast<DWORD>(std::min<size_t>(n, most));
    // Each call shown on its own: half of a surrogate pair shows as U+FFFD.
    log += "write " + win::utf8(std::wstring_view(s, written)) + "\n";
    units.append(s, written);
    return {};
  }

 private:
  int writes_ = 0;
};

struct Console {
  FakeConsole device;
  std::unique_ptr<ReasonBuf> buf;
  std::ostream out;
  explicit Console(WORD initial = 0x07) : buf(win::consoleBuf(device, initial)), out(buf.get()) {}
};

TEST(WindowsConsoleWriter, WritesRunsInTheirColoursAtEachFlush) {
  Console c(0x1F);
  c.out << "\x1b[31mERRO\x1b[0m[14:03:07] duplicate key \n";
  EXPECT_EQ(c.device.log, "") << "nothing is written before a flush";
  c.out.flush();
  c.out << "\x1b[32mstill green";
  c.out.flush();
  EXPECT_TRUE(c.out.good());
  EXPECT_EQ(c.device.log,
            "attr 0x14\nwrite ERRO\nattr 0x1f\nwrite [14:03:07] duplicate key \n\nattr 0x1f\n"
            "attr 0x12\nwrite still green\nattr 0x12\n");
}

// A character whose bytes straddle the point where the writer flushes by
// itself reaches the console whole, in the next write.
TEST(WindowsConsoleWriter, ACharacterCutAtTheFlushBoundaryWaitsForItsBytes) {
  struct Case {
    const char* name;
    std::string character;
    size_t before;  // bytes of it that fill the buffer to the boundary
  };
  const Case cases[] = {
      {"two bytes, cut after the first", "\xC3\xA9", 1},
      {"three bytes, cut after the second", "\xE2\x82\xAC", 2},
      {"four bytes, cut after the first", "\xF0\x9F\x98\x80", 1},
      {"four bytes, cut after the third", "\xF0\x9F\x98\x80", 3},
  };
  for (const auto& cs : cases) {
    Console c;
    const std::string filler(win::kConsoleFlushBytes - cs.before, 'a');
    c.out << filler << cs.character.substr(0, cs.before);
    EXPECT_EQ(c.device.text(), filler) << cs.name << ": the cut character is held back";
    c.out << cs.character.substr(cs.before) << "z";
    c.out.flush();
    EXPECT_TRUE(c.out.good()) << cs.name;
    EXPECT_EQ(c.device.text(), filler + cs.character + "z") << cs.name;
    EXPECT_EQ(c.device.log.find("\xEF\xBF\xBD"), std::string::npos) << cs.name << ": no replacement character";
  }
}

// A console that takes a few units at a time still gets every one, in
// order, each write going on where the console stopped (here inside a
// surrogate pair, which the console itself cut).
TEST(WindowsConsoleWriter, PartialWritesAreContinued) {
  Console c;
  c.device.most = 3;
  c.out << "\x1b[33mcaf\xC3\xA9 \xF0\x9F\x98\x80!\x1b[0m ok";
  c.out.flush();
  EXPECT_TRUE(c.out.good());
  EXPECT_EQ(
      c.device.log,
      "attr 0x06\nwrite caf\nwrite \xC3\xA9 \xEF\xBF\xBD\nwrite \xEF\xBF\xBD!\nattr 0x07\nwrite  ok\nattr 0x07\n");
  EXPECT_EQ(c.device.text(), "caf\xC3\xA9 \xF0\x9F\x98\x80! ok");
}

// The writer's own writes are at most kConsoleWriteUnits long and never end
// inside a surrogate pair.
TEST(WindowsConsoleWriter, LongRunsAreWrittenInPiecesThatKeepPairsWhole) {
  struct Case {
    const char* name;
    size_t before;  // units before the pair
    std::string want;
  };
  const std::string emoji = "\xF0\x9F\x98\x80";
  const auto a = [](size_t n) { return std::string(n, 'a'); };
  const size_t most = win::kConsoleWriteUnits;
  const Case cases[] = {
      {"a pair across the piece boundary goes whole into the next piece", most - 1,
       "attr 0x07\nwrite " + a(most - 1) + "\nwrite " + emoji + "b\nattr 0x07\n"},
      {"a pair ending the piece stays in it", most - 2,
       "attr 0x07\nwrite " + a(most - 2) + emoji + "\nwrite b\nattr 0x07\n"},
  };
  for (const auto& cs : cases) {
    Console c;
    c.out << a(cs.before) << emoji << "b";
    c.out.flush();
    EXPECT_TRUE(c.out.good()) << cs.name;
    EXPECT_EQ(c.device.log, cs.want) << cs.name;
  }
}

// A refused write fails the flush with the console's reason (or an I/O
// error when it took nothing without one); the console is still left in
// the colour the sequences asked for.
TEST(WindowsConsoleWriter, AFailedWriteKeepsItsReasonAndRestoresTheColour) {
  struct Case {
    const char* name;
    std::error_code reason;
    std::error_code want;
  };
  const Case cases[] = {
      {"the console's reason", win::errorCode(ERROR_INVALID_HANDLE), win::errorCode(ERROR_INVALID_HANDLE)},
      {"nothing taken without a reason", {}, std::make_error_code(std::errc::io_error)},
  };
  for (const auto& cs : cases) {
    Console c;
    c.device.refuse = 2;
    c.device.reason = cs.reason;
    c.out << "\x1b[36mINFO\x1b[0m line\n";
    c.out.flush();
    EXPECT_TRUE(c.out.bad()) << cs.name;
    EXPECT_EQ(lastWriteError(c.out), cs.want) << cs.name;
    EXPECT_EQ(c.device.log, "attr 0x03\nwrite INFO\nattr 0x07\nwrite refused\nattr 0x07\n") << cs.name;
  }
}

}  // namespace
}  // namespace platform

#endif  // _WIN32
