/*
 * Checks Logger's output byte for byte against string streams, with the clock fixed so that each
 * expected line can be written out in full. Further tests swap in a counting clock, an exit
 * function that only records its status, and stream buffers whose writes fail, to reach level
 * filtering, fatal() and the two write-failure modes. The last test shares one Logger between
 * threads and compares the lines as a set, since their order is not fixed.
 */
#include "log/console.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/console.h"
#include "testsupport/failing_streams.h"

namespace logging {
namespace {

// Only the hour, minute and second reach a console line, as [14:03:07]; the date, fraction and
// zone just complete the struct.
LocalTime fixedTime() { return LocalTime{2024, 5, 6, 14, 3, 7, 250'000'000, 7200, "CEST"}; }

using testsupport::BrokenBuf;
using testsupport::FullBuf;

TEST(ConsoleLog, LineBytes) {
  // The first message is 31 characters long, and 44 - 31 leaves 13 spaces of padding.
  const std::string pad13(13, ' ');
  struct Case {
    Level level;
    std::string message, want;
  };
  // The space before the line feed is separate from the padding, so it is there even when a
  // message fills the width: the "linter: path" message has 45 characters and gets no padding but
  // still ends in " \n".
  const Case cases[] = {
      {Level::Info, "instances: 3  ag: 1  (files: 2)",
       "\x1b[36mINFO\x1b[0m[14:03:07] instances: 3  ag: 1  (files: 2)" + pad13 + " \n"},
      {Level::Info, "linter: path: 'servers', poll: 1s  tick: 1m0s",
       "\x1b[36mINFO\x1b[0m[14:03:07] linter: path: 'servers', poll: 1s  tick: 1m0s \n"},
      {Level::Error, "duplicate key: 'sql01'",
       "\x1b[31mERRO\x1b[0m[14:03:07] duplicate key: 'sql01'" + std::string(22, ' ') + " \n"},
      {Level::Trace, "watching: /w/a.hcl: a.hcl\n",
       "\x1b[37mTRAC\x1b[0m[14:03:07] watching: /w/a.hcl: a.hcl" + std::string(19, ' ') + " \n"},
      // One line feed at the end is dropped; any other is shown escaped, so
      // a message never makes two lines.
      {Level::Debug, "two line feeds\n\n",
       "\x1b[37mDEBU\x1b[0m[14:03:07] two line feeds\\n" + std::string(28, ' ') + " \n"},
      // Control sequences from a file are shown, not obeyed; padding counts
      // the escaped text.
      {Level::Error, "invalid key: '\x1b]0;PWNED\x07 x'",
       "\x1b[31mERRO\x1b[0m[14:03:07] invalid key: '\\x1b]0;PWNED\\a x'" + std::string(13, ' ') + " \n"},
      {Level::Trace,
       "c2: read: /srv/\xc2\x9b"
       "2Jx.hcl\tcaf\xc3\xa9",
       "\x1b[37mTRAC\x1b[0m[14:03:07] c2: read: /srv/\\u009b2Jx.hcl\\tcaf\xc3\xa9" + std::string(10, ' ') + " \n"},
      // 44 code points of which 4 are two bytes each: no padding.
      {Level::Warning, "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9" + std::string(40, 'x'),
       "\x1b[33mWARN\x1b[0m[14:03:07] \xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9" + std::string(40, 'x') + " \n"},
      {Level::Fatal, "", "\x1b[31mFATA\x1b[0m[14:03:07] " + std::string(44, ' ') + " \n"},
      {Level::Panic, std::string(50, 'p'), "\x1b[31mPANI\x1b[0m[14:03:07] " + std::string(50, 'p') + " \n"},
  };
  for (const auto& c : cases) {
    std::ostringstream out, err;
    Logger log(out, err, fixedTime);
    // The level starts at info, which would drop the Debug and Trace rows and leave their output
    // empty.
    log.setLevel(Level::Trace);
    log.log(c.level, c.message);
    EXPECT_EQ(out.str(), c.want) << c.message;
    EXPECT_EQ(err.str(), "");
  }
}

// Which levels reach the output under each current level, and that a
// filtered line never asks for the time.
TEST(ConsoleLog, LevelFilter) {
  struct Case {
    Level current;
    std::string wantTags;
  };
  const Case cases[] = {
      {Level::Info, "FATA ERRO WARN INFO "},
      {Level::Debug, "FATA ERRO WARN INFO DEBU "},
      {Level::Trace, "FATA ERRO WARN INFO DEBU TRAC "},
      {Level::Error, "FATA ERRO "},
  };
  for (const auto& c : cases) {
    std::ostringstream out, err;
    int clockCalls = 0;
    // log() checks the level before it reads the clock, so the count of calls must equal the count
    // of lines written.
    Logger log(out, err, [&] {
      ++clockCalls;
      return fixedTime();
    });
    log.setLevel(c.current);
    int lines = 0;
    // Going from most to least severe makes the tags come out in the order in which wantTags lists
    // them.
    for (Level l : {Level::Fatal, Level::Error, Level::Warning, Level::Info, Level::Debug, Level::Trace}) {
      log.logf(l, "%s", "m");
    }
    std::string tags;
    std::istringstream in(out.str());
    // The colour sequence takes five bytes (ESC, '[', two digits, 'm'), so the four-letter tag
    // starts at index 5.
    for (std::string line; std::getline(in, line); ++lines) tags += line.substr(5, 4) + " ";
    EXPECT_EQ(tags, c.wantTags);
    EXPECT_EQ(clockCalls, lines);
  }
}

TEST(ConsoleLog, FatalWritesThenExitsWithOne) {
  std::ostringstream out, err;
  std::vector<int> exits;
  // The default exit function would end the test process here; this one records the status and
  // returns, so the checks after fatalf() can run.
  Logger log(out, err, fixedTime, [&](int status) { exits.push_back(status); });
  log.fatalf("error: %s", "duration is less than 1ns");
  EXPECT_EQ(out.str(), "\x1b[31mFATA\x1b[0m[14:03:07] error: duration is less than 1ns" + std::string(12, ' ') + " \n");
  EXPECT_EQ(exits, std::vector<int>{1});
}

// With no system reason to be had from the buffer, the note falls back to the general stream
// error. The default mode notes each failure, and log() clears the stream's error state after the
// first, so two lost lines give two notes.
TEST(ConsoleLog, FailedWriteIsReportedAndTheNextLineIsTried) {
  BrokenBuf broken;
  std::ostream out(&broken);
  std::ostringstream err;
  Logger log(out, err, fixedTime);
  log.log(Level::Info, "lost");
  log.log(Level::Error, "lost too");
  EXPECT_EQ(err.str(), "Failed to write to log, iostream error\nFailed to write to log, iostream error\n");
}

TEST(ConsoleLog, FailedWriteGivesTheSystemsReason) {
  // Unlike the buffer in the test above, this one lets platform::lastWriteError() find the
  // system's reason, which then replaces the general text in the note.
  FullBuf full;
  std::ostream out(&full);
  std::ostringstream err;
  Logger log(out, err, fixedTime);
  log.log(Level::Info, "lost");
  log.log(Level::Error, "lost too");
  EXPECT_EQ(err.str(),
            "Failed to write to log, no space left on device\n"
            "Failed to write to log, no space left on device\n");
}

// A message whose line breaks are meant (a diagnostic's detail) keeps its
// line feeds and tabs; every other control is still escaped, and the padding
// counts what is written.
TEST(ConsoleLog, AMessageMayKeepItsLineBreaks) {
  struct Case {
    std::string message, want;
  };
  // The width is counted over the whole message, not over its last line: the first row passes 44
  // and gets no padding, while the third comes to 20 once escaped and gets 24 spaces. A single
  // line feed at the end is still dropped, as the second row shows, and a carriage return is
  // escaped even right before a line feed that is kept.
  const Case cases[] = {
      {"a.hcl:2,17-18: Extra; found extra.\n\nThis can happen",
       "\x1b[31mERRO\x1b[0m[14:03:07] a.hcl:2,17-18: Extra; found extra.\n\nThis can happen \n"},
      {"x\ty\n", "\x1b[31mERRO\x1b[0m[14:03:07] x\ty" + std::string(41, ' ') + " \n"},
      {"bell\a\x1b[2J\r\nnext",
       "\x1b[31mERRO\x1b[0m[14:03:07] bell\\a\\x1b[2J\\r\nnext" + std::string(24, ' ') + " \n"},
  };
  for (const auto& c : cases) {
    std::ostringstream out, err;
    Logger log(out, err, fixedTime);
    log.log(Level::Error, c.message, base::Controls::KeepLines);
    EXPECT_EQ(out.str(), c.want) << c.message;
  }
}

// A run whose status reports a failed write notes the first failure alone
// and tries no later line.
TEST(ConsoleLog, NoteFirstAndStopNotesOneFailure) {
  FullBuf full;
  std::ostream out(&full);
  std::ostringstream err;
  Logger log(out, err, fixedTime);
  log.setOnWriteFailure(Logger::OnWriteFailure::NoteFirstAndStop);
  EXPECT_FALSE(log.writeFailed());
  log.log(Level::Info, "lost");
  log.log(Level::Error, "lost too");
  // The flag stays set once a write has failed, although log() clears the stream's own error
  // state; runOnce() relies on this when it picks the exit status after the pass.
  EXPECT_TRUE(log.writeFailed());
  EXPECT_EQ(err.str(), "Failed to write to log, no space left on device\n");
}

// Lines written from several threads at once arrive whole.
TEST(ConsoleLog, ConcurrentLinesStayWhole) {
  std::ostringstream out, err;
  Logger log(out, err, fixedTime);
  constexpr int kThreads = 4, kLines = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The thread number is captured by value because the loop changes t while earlier threads may
    // still be running.
    threads.emplace_back([&log, t] {
      for (int i = 0; i < kLines; ++i) log.logf(Level::Info, "thread %d line %d", t, i);
    });
  }
  // All writers must be done before the stream is read, since reading out.str() does not take the
  // logger's lock.
  for (auto& th : threads) th.join();
  std::set<std::string> want;
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kLines; ++i) {
      // The fixed clock makes each line predictable whichever thread writes it and whenever.
      want.insert(Logger::line(Level::Info, fixedTime(), "thread " + std::to_string(t) + " line " + std::to_string(i)));
    }
  }
  std::set<std::string> got;
  std::istringstream in(out.str());
  // getline() removes the line feed, so it is put back to match what Logger::line() returns.
  for (std::string line; std::getline(in, line);) got.insert(line + "\n");
  EXPECT_EQ(got, want);
  // A set hides repeated lines, so the total size is checked too. Each message is shorter than 44
  // characters and is padded to the same length as an empty one, so 800 distinct lines must take
  // exactly 800 times that length.
  EXPECT_EQ(out.str().size(), want.size() * Logger::line(Level::Info, fixedTime(), "").size());
}

}  // namespace
}  // namespace logging
