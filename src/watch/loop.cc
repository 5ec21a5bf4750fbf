/*
 * Runs the watch phase as several threads that share one hub lock. The event thread starts first
 * and turns ticks and file events into lint passes; once the watch root is added, one more thread
 * waits for a termination request and another runs the watcher's polling. The calling thread
 * sleeps until ending_ is set, then releases and joins the others. Fatal errors and signals go
 * through end(), which calls deps.exit if there is one and otherwise records the status that run()
 * returns.
 */
#include "watch/loop.h"

#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "platform/process.h"
#include "platform/signals.h"

namespace watch {

namespace {

class OsSignals final : public SignalSource {
 public:
  base::Status notify() override { return platform::notifyTermination(); }
  bool wait() override { return platform::waitTermination() != 0; }
  void cancel() override { platform::cancelTerminationWait(); }
};

// The tasks of the watch phase and what they share.
class Loop {
 public:
  Loop(const LoopConfig& cfg, const LoopDeps& deps)
      : cfg_(cfg), deps_(deps), watcher_(*deps.fs, hub_, deps.workingDir) {}

  int run() {
    watcher_.setMaxEvents(1);
    watcher_.addFilter([](const std::string&, const FileFacts& f) { return hclName(f.name); });

    // A ticker needs a positive period; without one the event task could
    // not run, so the program refuses to go on.
    if (cfg_.tick <= std::chrono::nanoseconds::zero()) return fatal("error: tick duration is less than 1ns");
    ticker_ = std::make_unique<Ticker>(hub_, cfg_.tick, deps_.clock);
    // Starts before the root is added, so a tick may already lint while that is going on. ticker_
    // must exist by now, because the task uses it without a null check.
    tasks_.emplace_back([this] { eventTask(); });

    logf(Level::Debug, [&] { return "add watch path: " + cfg_.path; });
    if (auto st = watcher_.addRecursive(cfg_.path); !st) return fatal(st.error().text());
    if (deps_.log->enabled(Level::Trace)) {
      for (const auto& [path, facts] : watcher_.watchedFiles())
        deps_.log->write(Level::Trace, "watching: " + path + ": " + facts.name + "\n");
    }

    if (auto st = deps_.signals->notify(); !st) return fatal(st.error().text());
    tasks_.emplace_back([this] { signalTask(); });
    tasks_.emplace_back([this] { pollTask(); });

    // The main task only idles; the other tasks decide when it all ends.
    {
      auto lk = hub_.lock();
      hub_.wait(lk, [&] { return ending_; });
    }
    return shutdown();
  }

 private:
  template <typename Build>
  void logf(Level level, Build build) {
    if (deps_.log->enabled(level)) deps_.log->write(level, build());
  }

  // Ends everything with status 1 after one fatal line.
  int fatal(const std::string& text) {
    deps_.log->write(Level::Fatal, text);
    end(1);
    return shutdown();
  }

  void end(int status) {
    // Called before the hub's lock is taken and without waiting for a running lint pass. When no
    // exit is set, the first caller's status is kept and later ones are ignored.
    if (deps_.exit) deps_.exit(status);
    auto lk = hub_.lock();
    if (!ending_) {
      ending_ = true;
      status_ = status;
    }
    hub_.wakeAll();
  }

  // Each blocked task needs its own release before the joins, or a join would hang: ending_ for
  // the event task, close() for polling, cancel() for the signal wait. A lint pass in progress is
  // waited for. After an early failure tasks_ holds only what was started so far, possibly
  // nothing.
  int shutdown() {
    {
      auto lk = hub_.lock();
      ending_ = true;
      hub_.wakeAll();
    }
    watcher_.close();
    if (ticker_) ticker_->stop();
    deps_.signals->cancel();
    for (auto& t : tasks_) t.join();
    return status_;
  }

  void signalTask() {
    logf(Level::Trace, [] { return std::string("GO: wait for signal..."); });
    // False means shutdown() cancelled the wait, so the end is already under way.
    if (deps_.signals->wait()) end(1);
  }

  void pollTask() {
    logf(Level::Trace, [] { return std::string("GO: w.Start()..."); });
    if (auto st = watcher_.start(cfg_.watch); !st) {
      deps_.log->write(Level::Fatal, st.error().text());
      end(1);
    }
  }

  void eventTask() {
    enum Source { kTick, kEvent, kError, kClosed, kSources };
    int turn = 0;
    for (;;) {
      std::optional<TickStamp> tick;
      std::optional<Event> event;
      std::optional<base::Error> error;
      {
        auto lk = hub_.lock();
        auto ready = [&](int s) {
          switch (s) {
            case kTick: return ticker_->readyLocked();
            case kEvent: return watcher_.events.readyLocked();
            case kError: return watcher_.errors.readyLocked();
            default: return watcher_.closedLocked();
          }
        };
        hub_.wait(lk, [&] {
          if (ending_) return true;
          for (int s = 0; s < kSources; ++s)
            if (ready(s)) return true;
          return false;
        });
        if (ending_) return;
        // When several are ready, start looking where the last turn stopped,
        // so a steady stream from one source cannot starve the others.
        int s = turn;
        while (!ready(s)) s = (s + 1) % kSources;
        // After a tick (0) turn becomes 1, so an event that is ready together with the next tick
        // is taken first.
        turn = (s + 1) % kSources;
        if (s == kClosed) return;
        if (s == kTick) tick = ticker_->takeLocked();
        if (s == kEvent) event = watcher_.events.takeLocked();
        if (s == kError) error = watcher_.errors.takeLocked();
      }
      // The hub's lock is released by now, so a long lint pass does not block the other tasks.
      if (tick) {
        logf(Level::Trace, [&] { return tickText(*tick); });
        deps_.lint(true);
      } else if (event) {
        logf(Level::Debug, [&] { return eventText(*event); });
        deps_.lint(false);
      } else if (error) {
        deps_.log->write(Level::Fatal, error->text());
        end(1);
        return;
      }
    }
  }

  const LoopConfig& cfg_;
  const LoopDeps& deps_;
  // Declared before watcher_ and ticker_, which are given a reference to it, so it is destroyed
  // after them.
  Hub hub_;
  Watcher watcher_;
  std::unique_ptr<Ticker> ticker_;
  std::vector<std::thread> tasks_;
  bool ending_ = false;  // under the hub's lock
  int status_ = 1;
};

}  // namespace

// The bare name ".hcl" passes, as its length equals the suffix's 4; "a.hcl.bak" does not.
bool hclName(std::string_view name) {
  constexpr std::string_view kExt = ".hcl";
  return name.size() >= kExt.size() && name.substr(name.size() - kExt.size()) == kExt &&
         name.find('\n') == std::string_view::npos;
}

SignalSource& osSignals() {
  static OsSignals s;
  return s;
}

LoopDeps osDeps(LoopLog& log, std::function<void(bool ticked)> lint) {
  LoopDeps d;
  d.fs = &platform::osFileSystem();
  d.log = &log;
  d.signals = &osSignals();
  d.lint = std::move(lint);
  d.workingDir = platform::workingDirectory;
  d.clock = nowStamp;
  d.exit = [](int status) { platform::exitNow(status); };
  return d;
}

int runLoop(const LoopConfig& cfg, const LoopDeps& deps) {
  Loop loop(cfg, deps);
  return loop.run();
}

}  // namespace watch
