#include "watch/loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <sstream>

#include "testsupport/memory_fs.h"

namespace watch {
namespace {

using namespace std::chrono_literals;
using testsupport::MemoryFs;
using testsupport::native;

constexpr auto kPatience = std::chrono::seconds(30);

// Records every line as "LEVEL message" and every lint pass, and lets the
// test wait for a condition on them.
class Recorder final : public LoopLog {
 public:
  explicit Recorder(Level max) : max_(max) {}
  bool enabled(Level l) const override { return static_cast<int>(l) <= static_cast<int>(max_); }
  void write(Level l, std::string_view msg) override {
    static const char* kNames[] = {"FATAL", "DEBUG", "TRACE"};
    std::lock_guard lk(mu_);
    lines_.push_back(std::string(kNames[static_cast<int>(l)]) + " " + std::string(msg));
    cv_.notify_all();
  }
  void lint(bool ticked) {
    std::lock_guard lk(mu_);
    lines_.push_back(ticked ? "lint ticked" : "lint");
    cv_.notify_all();
  }
  // Waits (bounded) until some line equals `line`.
  bool waitFor(const std::string& line) {
    std::unique_lock lk(mu_);
    return cv_.wait_for(lk, kPatience, [&] { return std::find(lines_.begin(), lines_.end(), line) != lines_.end(); });
  }
  // The lines. The start-up traces of the signal and polling tasks come in
  // no fixed order, possibly after a line from another task, so they are
  // put right after the watch list in a fixed order.
  std::string text() {
    std::lock_guard lk(mu_);
    std::vector<std::string> v;
    std::vector<std::string> go;
    for (const auto& l : lines_) (l.starts_with("TRACE GO: ") ? go : v).push_back(l);
    std::sort(go.begin(), go.end());
    auto startup = [](const std::string& l) {
      return l.starts_with("DEBUG add watch path: ") || l.starts_with("TRACE watching: ");
    };
    auto last = std::find_if(v.rbegin(), v.rend(), startup);
    v.insert(last.base(), go.begin(), go.end());
    std::string out;
    for (const auto& l : v) out += l + "\n";
    return out;
  }

 private:
  Level max_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::vector<std::string> lines_;
};

class FakeSignals final : public SignalSource {
 public:
  base::Status notify() override {
    std::lock_guard lk(mu_);
    notified_ = true;
    return base::Status::Ok();
  }
  bool wait() override {
    std::unique_lock lk(mu_);
    cv_.wait(lk, [&] { return fired_ || cancelled_; });
    return fired_;
  }
  void cancel() override {
    std::lock_guard lk(mu_);
    cancelled_ = true;
    cv_.notify_all();
  }
  void fire() {
    std::lock_guard lk(mu_);
    fired_ = true;
    cv_.notify_all();
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool notified_ = false, fired_ = false, cancelled_ = false;
};

struct LoopRun {
  MemoryFs fs;
  Recorder log;
  FakeSignals signals;
  LoopDeps deps;
  LoopConfig cfg;
  std::future<int> status;

  explicit LoopRun(Level level, std::string path, std::chrono::nanoseconds watch, std::chrono::nanoseconds tick)
      : log(level) {
    fs.dir("/w");
    fs.dir("/w/r");
    fs.put("/w/r/a.hcl", 10, 100);
    fs.put("/w/r/a.txt", 10, 100);
    deps.fs = &fs;
    deps.log = &log;
    deps.signals = &signals;
    deps.lint = [this](bool ticked) { log.lint(ticked); };
    deps.workingDir = [] { return base::Result<std::string>(native("/w")); };
    deps.clock = [] { return TickStamp{{2024, 5, 1, 14, 3, 7, 250000000, 3600, "CET"}, 61000000000}; };
    cfg = {std::move(path), watch, tick};
  }
  void start() {
    status = std::async(std::launch::async, [this] { return runLoop(cfg, deps); });
  }
  // Bounded wait for the loop's end; -1 when it did not end.
  int finish() {
    if (status.wait_for(kPatience) != std::future_status::ready) {
      signals.fire();  // do not leave it running past the test
      return -1;
    }
    return status.get();
  }
};

const std::string kStartup =
    "DEBUG add watch path: r\n"
    "TRACE watching: /w/r/a.hcl: a.hcl\n\n"
    "TRACE GO: w.Start()...\n"
    "TRACE GO: wait for signal...\n";

TEST(Loop, EndsWithStatusOneAfterOneFatalLine) {
  struct Case {
    const char* name;
    Level level;
    std::string path;
    std::chrono::nanoseconds watch, tick;
    std::string want;
  };
  const Case cases[] = {
      {"missing watch folder", Level::Trace, "gone", 1h, 1h,
       "DEBUG add watch path: gone\nFATAL lstat /w/gone: no such file or directory\n"},
      {"missing watch folder, info level", Level::Fatal, "gone", 1h, 1h,
       "FATAL lstat /w/gone: no such file or directory\n"},
      {"tick of zero", Level::Trace, "r", 1h, 0ns, "FATAL error: tick duration is less than 1ns\n"},
      {"negative tick", Level::Trace, "r", 1h, -1s, "FATAL error: tick duration is less than 1ns\n"},
      {"watch of zero", Level::Trace, "r", 0ns, 1h, kStartup + "FATAL error: duration is less than 1ns\n"},
  };
  for (const auto& c : cases) {
    LoopRun run(c.level, c.path, c.watch, c.tick);
    run.start();
    EXPECT_EQ(run.finish(), 1) << c.name;
    std::string got = run.log.text();
    EXPECT_EQ(got, native(c.want)) << c.name;
  }
}

TEST(Loop, SavedFileGivesOneDebugLineAndOnePass) {
  LoopRun run(Level::Trace, "r", 1ms, 1h);
  run.start();
  ASSERT_TRUE(run.log.waitFor("TRACE GO: w.Start()..."));
  // Two changes in one cycle would give one event; the text file none.
  run.fs.put("/w/r/a.txt", 11, 101);
  run.fs.put("/w/r/a.hcl", 10, 101);
  ASSERT_TRUE(run.log.waitFor("lint"));
  run.signals.fire();
  EXPECT_EQ(run.finish(), 1);
  EXPECT_EQ(run.log.text(), native(kStartup + "DEBUG FILE \"a.hcl\" WRITE [/w/r/a.hcl]\nlint\n"));
}

TEST(Loop, TickWithoutChangeGivesATraceLineAndATickedPass) {
  LoopRun run(Level::Trace, "r", 1h, 1ms);
  run.start();
  ASSERT_TRUE(run.log.waitFor("lint ticked"));
  run.signals.fire();
  EXPECT_EQ(run.finish(), 1);
  // Ticks run from before the root is added, so their lines may come
  // between the start-up lines; each tick logs the same line, then lints.
  const std::string tick = "TRACE Tick at2024-05-01 14:03:07.25 +0100 CET m=+61.000000000";
  std::string rest;
  int ticks = 0, passes = 0;
  std::istringstream lines(run.log.text());
  for (std::string line; std::getline(lines, line);) {
    if (line == tick)
      ++ticks;
    else if (line == "lint ticked")
      ++passes;
    else
      rest += line + "\n";
  }
  EXPECT_EQ(rest, native(kStartup));
  EXPECT_GE(ticks, 1);
  EXPECT_EQ(ticks, passes);
}

TEST(Loop, RootDeletedWhileWatchingIsFatal) {
  LoopRun run(Level::Trace, "r", 1ms, 1h);
  run.start();
  ASSERT_TRUE(run.log.waitFor("TRACE GO: w.Start()..."));
  run.fs.remove("/w/r");
  EXPECT_EQ(run.finish(), 1);
  EXPECT_EQ(run.log.text(), native(kStartup + "FATAL error: watched file or folder deleted\n"));
}

}  // namespace
}  // namespace watch
