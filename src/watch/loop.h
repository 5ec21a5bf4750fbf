#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "platform/fs.h"
#include "watch/ticker.h"
#include "watch/watcher.h"

namespace watch {

// The levels the loop logs at.
enum class Level { Fatal, Debug, Trace };

// Where the loop's lines go: the program's console log.
class LoopLog {
 public:
  virtual ~LoopLog() = default;
  // Whether a line of `level` would be written; the loop builds a line's
  // text only when it will be written.
  virtual bool enabled(Level level) const = 0;
  virtual void write(Level level, std::string_view message) = 0;
};

// Requests to end the process (interrupt, termination).
class SignalSource {
 public:
  virtual ~SignalSource() = default;
  // From now on requests are queued instead of ending the process.
  virtual base::Status notify() = 0;
  // Blocks until a request arrives (true) or cancel() is called (false).
  virtual bool wait() = 0;
  virtual void cancel() = 0;
};

// The process's own interrupt and termination signals.
SignalSource& osSignals();

struct LoopConfig {
  std::string path;                   // the watch root, as typed
  std::chrono::nanoseconds watch{0};  // pause between polling cycles
  std::chrono::nanoseconds tick{0};   // period of the unconditional lint
};

struct LoopDeps {
  platform::FileSystem* fs = nullptr;
  LoopLog* log = nullptr;
  SignalSource* signals = nullptr;
  // One lint pass; `ticked` tells a tick from a watcher event.
  std::function<void(bool ticked)> lint;
  Watcher::WorkingDirFn workingDir;
  TickClock clock;
  // Ends the process with the status, from whichever task decides so, also
  // while a lint pass runs. When empty the loop instead shuts its tasks down
  // and returns the status (for tests).
  std::function<void(int status)> exit;
};

// Everything real: the machine's file system, clocks, signals and exit.
LoopDeps osDeps(LoopLog& log, std::function<void(bool ticked)> lint);

// Watches `cfg.path` and runs `lint` on each change and each tick until a
// signal or a fatal error ends the process (status 1). With `deps.exit` set
// it does not return.
int runLoop(const LoopConfig& cfg, const LoopDeps& deps);

// Whether a base name is one the linter watches: it matches "^.*\.hcl$",
// where "." is any character but a line feed.
bool hclName(std::string_view name);

}  // namespace watch
