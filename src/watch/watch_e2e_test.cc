// Runs the real linter beside a servers fixture through its watch phase:
// changes, ticks, signals and fatal ends, comparing the whole console output
// (escape sequences included, clock masked).
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <regex>
#include <sstream>

#include "testsupport/testsupport.h"

namespace {

namespace stdfs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::maskClock;

constexpr auto kPatience = std::chrono::seconds(60);

const std::string kInfo = "\x1b[36mINFO\x1b[0m[TT:TT:TT] ";
const std::string kDebug = "\x1b[37mDEBU\x1b[0m[TT:TT:TT] ";
const std::string kTrace = "\x1b[37mTRAC\x1b[0m[TT:TT:TT] ";
const std::string kFatal = "\x1b[31mFATA\x1b[0m[TT:TT:TT] ";

std::string line(const std::string& tag, const std::string& msg) {
  std::string padded = msg;
  if (padded.size() < 44) padded.append(44 - padded.size(), ' ');
  return tag + padded + " \n";
}

// The watch list and the two task start-up traces come in no fixed order:
// each run of such lines is sorted.
std::string normalise(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(maskClock(text));
  for (std::string l; std::getline(in, l);) lines.push_back(l + "\n");
  auto unordered = [](const std::string& l) {
    return l.find("] watching: ") != std::string::npos || l.find("] GO: ") != std::string::npos;
  };
  for (auto it = lines.begin(); it != lines.end();) {
    auto end = std::find_if_not(it, lines.end(), unordered);
    std::sort(it, end);
    it = end == it ? it + 1 : end;
  }
  std::string out;
  for (const auto& l : lines) out += l;
  return out;
}

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Waits until `what` occurs `n` times in the output (bounded).
bool waitForCount(testsupport::Child& c, const std::string& what, size_t n) {
  auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (count(c.out(), what) < n) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    c.waitForOutput("\x01 output that never comes", 50ms);
  }
  return c.waitForOutput(what + "\n", 0ms) || c.waitForOutput("\n", 1s);
}

// A fresh folder with the linter copied in.
struct Fixture {
  Fixture() { dir.copyFile(LINTER_PATH, "linter"); }

  // One lint pass over `files` (paths below servers, in walk order).
  std::string pass(const std::vector<std::string>& files) const {
    std::string out;
    for (const auto& f : files) out += line(kTrace, "c2: read: " + dir.path("servers/" + f));
    return out + line(kInfo, "instances: " + std::to_string(files.size()) +
                                 "  ag: 0  (files: " + std::to_string(files.size()) + ")");
  }
  // A configuration file with one server named after the file.
  void server(const std::string& rel) const {
    dir.write(rel, "server \"" + stdfs::path(rel).stem().string() + "\" {}\n");
  }
  // A save that changes only the modification time.
  void touch(const std::string& rel) const {
    auto p = stdfs::path(dir.path(rel));
    stdfs::last_write_time(p, stdfs::last_write_time(p) + 2s);
  }
  void rename(const std::string& from, const std::string& to) const { stdfs::rename(dir.path(from), dir.path(to)); }

  testsupport::TempDir dir;
};

TEST(WatchE2E, EachChangeGivesOneEventAndOnePass) {
  struct Case {
    const char* name;
    std::vector<std::string> before;  // below servers, besides zz.hcl which marks the end
    std::function<void(const Fixture&)> change;
    std::vector<std::string> events;  // the one event is one of these; {} is the servers folder
    std::vector<std::string> after;   // in walk order, without zz.hcl
  };
  const Case cases[] = {
      {"saved",
       {"a.hcl"},
       [](const Fixture& f) { f.touch("servers/a.hcl"); },
       {R"(FILE "a.hcl" WRITE [{}/a.hcl])"},
       {"a.hcl"}},
      // New content under the old time, put in place in one step so that no
      // scan sees a half-done change.
      {"rewritten, time kept",
       {"a.hcl"},
       [](const Fixture& f) {
         f.dir.write("a.new", "# saved again\nserver \"a\" {}\n");
         stdfs::last_write_time(f.dir.path("a.new"), stdfs::last_write_time(f.dir.path("servers/a.hcl")));
         f.rename("a.new", "servers/a.hcl");
       },
       {R"(FILE "a.hcl" WRITE [{}/a.hcl])"},
       {"a.hcl"}},
      {"renamed",
       {"a.hcl"},
       [](const Fixture& f) { f.rename("servers/a.hcl", "servers/b.hcl"); },
       {R"(FILE "a.hcl" RENAME [{}/b.hcl])"},
       {"b.hcl"}},
      {"moved to a subfolder",
       {"a.hcl", "sub/y.hcl"},
       [](const Fixture& f) { f.rename("servers/a.hcl", "servers/sub/a.hcl"); },
       {R"(FILE "a.hcl" MOVE [{}/sub/a.hcl])"},
       {"sub/a.hcl", "sub/y.hcl"}},
      {"renamed to .txt",
       {"a.hcl"},
       [](const Fixture& f) { f.rename("servers/a.hcl", "servers/a.txt"); },
       {R"(FILE "a.hcl" REMOVE [{}/a.hcl])"},
       {}},
      {"renamed from .txt",
       {},
       [](const Fixture& f) { f.rename("servers/n.txt", "servers/n.hcl"); },
       {R"(FILE "n.hcl" CREATE [{}/n.hcl])"},
       {"n.hcl"}},
      {"made read-only",
       {"a.hcl"},
       [](const Fixture& f) { stdfs::permissions(f.dir.path("servers/a.hcl"), stdfs::perms::owner_read); },
       {R"(FILE "a.hcl" CHMOD [{}/a.hcl])"},
       {"a.hcl"}},
      // A folder moved in brings two files in the same instant.
      {"two files in one cycle",
       {},
       [](const Fixture& f) {
         f.server("staging/x.hcl");
         f.server("staging/y.hcl");
         f.rename("staging", "servers/new");
       },
       {R"(FILE "x.hcl" CREATE [{}/new/x.hcl])", R"(FILE "y.hcl" CREATE [{}/new/y.hcl])"},
       {"new/x.hcl", "new/y.hcl"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    for (const auto& name : c.before) f.server("servers/" + name);
    f.server("servers/zz.hcl");
    f.dir.write("servers/n.txt", "server \"n\" {}\n");

    testsupport::Child run(f.dir.path("linter"), {"-trace", "-watch=20ms", "-tick=1h"}, f.dir.path());
    ASSERT_TRUE(run.waitForOutput("GO: w.Start()...", kPatience)) << run.out();
    ASSERT_TRUE(run.waitForOutput("GO: wait for signal...", kPatience)) << run.out();
    c.change(f);
    ASSERT_TRUE(waitForCount(run, "(files: ", 2)) << run.out();
    // A later change of its own marks the end: anything more that the first
    // change caused would come before its event.
    f.touch("servers/zz.hcl");
    ASSERT_TRUE(waitForCount(run, "(files: ", 3)) << run.out();
    run.signal(SIGINT);
    auto e = run.wait(kPatience);

    std::vector<std::string> before = c.before, after = c.after;
    before.push_back("zz.hcl");
    after.push_back("zz.hcl");
    std::string head = line(kInfo, "linter: path: 'servers', poll: 20ms  tick: 1h0m0s (TRACE)") + f.pass(before) +
                       line(kDebug, "add watch path: servers");
    for (const auto& name : before)
      head += line(kTrace, "watching: " + f.dir.path("servers/" + name) + ": " + stdfs::path(name).filename().string());
    head += line(kTrace, "GO: w.Start()...") + line(kTrace, "GO: wait for signal...");
    std::string tail =
        f.pass(after) + line(kDebug, "FILE \"zz.hcl\" WRITE [" + f.dir.path("servers/zz.hcl") + "]") + f.pass(after);
    std::string got = normalise(e.out);
    bool matched = false;
    for (std::string ev : c.events) {
      ev.replace(ev.find("{}"), 2, f.dir.path("servers"));
      matched = matched || got == normalise(head + line(kDebug, ev) + tail);
    }
    EXPECT_TRUE(matched) << got << "\nexpected, with one of the events before the first pass:\n"
                         << normalise(head + tail);
    EXPECT_EQ(e.status, 1);
    EXPECT_EQ(e.err, "");
  }
}

TEST(WatchE2E, ATickWithoutChangeLogsTheTickAndLints) {
  Fixture f;
  f.server("servers/a.hcl");
  testsupport::Child run(f.dir.path("linter"), {"-trace", "-watch=1h", "-tick=50ms"}, f.dir.path());
  ASSERT_TRUE(waitForCount(run, "(files: ", 2)) << run.out();
  run.signal(SIGTERM);
  auto e = run.wait(kPatience);
  EXPECT_EQ(e.status, 1);
  EXPECT_EQ(e.err, "");

  // Ticks run from before the root is added, so the start-up lines of the
  // watch may fall among them: the three kinds of line are taken apart.
  static const std::regex tick(
      "\x1b\\[37mTRAC\x1b\\[0m\\[TT:TT:TT\\] Tick at\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d(\\.\\d{0,8}[1-9])? "
      "[+-]\\d{4} [^ ]+ m=\\+\\d+\\.\\d{9} \n");
  std::string startup, rest;
  int ticks = 0;
  std::istringstream in(maskClock(e.out));
  for (std::string l; std::getline(in, l);) {
    l += "\n";
    if (l.find("] Tick at") != std::string::npos) {
      EXPECT_TRUE(std::regex_match(l, tick)) << l;
      ++ticks;
    } else if (l.find("] add watch path: ") != std::string::npos || l.find("] watching: ") != std::string::npos ||
               l.find("] GO: ") != std::string::npos) {
      startup += l;
    } else {
      rest += l;
    }
  }
  EXPECT_EQ(normalise(startup), normalise(line(kDebug, "add watch path: servers") +
                                          line(kTrace, "watching: " + f.dir.path("servers/a.hcl") + ": a.hcl") +
                                          line(kTrace, "GO: w.Start()...") + line(kTrace, "GO: wait for signal...")));
  // The first pass, then one pass per tick; the signal may cut the last one off.
  ASSERT_GE(ticks, 1);
  std::string want = line(kInfo, "linter: path: 'servers', poll: 1h0m0s  tick: 50ms (TRACE)") + f.pass({"a.hcl"});
  for (int i = 1; i < ticks; ++i) want += f.pass({"a.hcl"});
  ASSERT_TRUE(rest.starts_with(want)) << rest;
  EXPECT_TRUE(f.pass({"a.hcl"}).starts_with(rest.substr(want.size()))) << rest;
}

TEST(WatchE2E, SignalsEndWithStatusOneAndNothingMore) {
  for (int sig : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(sig);
    Fixture f;
    f.server("servers/a.hcl");
    testsupport::Child run(f.dir.path("linter"), {"-trace", "-watch=20ms", "-tick=1h"}, f.dir.path());
    ASSERT_TRUE(run.waitForOutput("GO: wait for signal...", kPatience)) << run.out();
    ASSERT_TRUE(run.waitForOutput("GO: w.Start()...", kPatience)) << run.out();
    run.signal(sig);
    auto e = run.wait(kPatience);
    EXPECT_EQ(e.status, 1);
    EXPECT_EQ(normalise(e.out), normalise(line(kInfo, "linter: path: 'servers', poll: 20ms  tick: 1h0m0s (TRACE)") +
                                          f.pass({"a.hcl"}) + line(kDebug, "add watch path: servers") +
                                          line(kTrace, "watching: " + f.dir.path("servers/a.hcl") + ": a.hcl") +
                                          line(kTrace, "GO: w.Start()...") + line(kTrace, "GO: wait for signal...")));
    EXPECT_EQ(e.err, "");
  }
}

TEST(WatchE2E, FatalEndsAfterOneLine) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string startLine;
    std::vector<std::pair<std::string, std::string>> after;  // tag and message after the first pass
  };
  const Case cases[] = {
      {"missing watch folder",
       {"-debug", "-path=nothere"},
       "linter: path: 'nothere', poll: 1s  tick: 1m0s (DEBUG)",
       {{kDebug, "add watch path: nothere"}, {kFatal, "lstat {}/nothere: no such file or directory"}}},
      {"watch of zero",
       {"-debug", "-watch=0"},
       "linter: path: 'servers', poll: 0s  tick: 1m0s (DEBUG)",
       {{kDebug, "add watch path: servers"}, {kFatal, "error: duration is less than 1ns"}}},
      {"tick of zero",
       {"-debug", "-tick=0s"},
       "linter: path: 'servers', poll: 1s  tick: 0s (DEBUG)",
       {{kFatal, "error: tick duration is less than 1ns"}}},
      {"negative tick",
       {"-tick=-1m"},
       "linter: path: 'servers', poll: 1s  tick: -1m0s",
       {{kFatal, "error: tick duration is less than 1ns"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.server("servers/a.hcl");
    auto e = testsupport::runProgram(f.dir.path("linter"), c.args, f.dir.path(), kPatience);
    std::string want = line(kInfo, c.startLine) + line(kInfo, "instances: 1  ag: 0  (files: 1)");
    for (auto [tag, msg] : c.after) {
      if (auto at = msg.find("{}"); at != std::string::npos) msg.replace(at, 2, f.dir.path());
      want += line(tag, msg);
    }
    EXPECT_EQ(maskClock(e.out), want);
    EXPECT_EQ(e.status, 1);
    EXPECT_EQ(e.err, "");
  }
}

TEST(WatchE2E, WatchedFolderDeletedIsFatal) {
  Fixture f;
  f.server("servers/a.hcl");
  f.dir.write("watched/w.hcl", "");
  testsupport::Child run(f.dir.path("linter"), {"-trace", "-path=watched", "-watch=20ms"}, f.dir.path());
  ASSERT_TRUE(run.waitForOutput("GO: w.Start()...", kPatience)) << run.out();
  ASSERT_TRUE(run.waitForOutput("GO: wait for signal...", kPatience)) << run.out();
  // Gone in one step: deleting file by file could let a cycle see the
  // file's removal first.
  f.rename("watched", "gone");
  auto e = run.wait(kPatience);
  EXPECT_EQ(normalise(e.out), normalise(line(kInfo, "linter: path: 'watched', poll: 20ms  tick: 1m0s (TRACE)") +
                                        f.pass({"a.hcl"}) + line(kDebug, "add watch path: watched") +
                                        line(kTrace, "watching: " + f.dir.path("watched/w.hcl") + ": w.hcl") +
                                        line(kTrace, "GO: w.Start()...") + line(kTrace, "GO: wait for signal...") +
                                        line(kFatal, "error: watched file or folder deleted")));
  EXPECT_EQ(e.status, 1);
  EXPECT_EQ(e.err, "");
}

}  // namespace
