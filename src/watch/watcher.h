#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "platform/fs.h"
#include "watch/event.h"
#include "watch/facts.h"
#include "watch/handoff.h"

namespace watch {

// Finds changes below watched roots by scanning them again and again and
// comparing each scan with the one before. It reads the file system only
// through `platform::FileSystem`, so tests can hand it an in-memory one.
class Watcher {
 public:
  using WorkingDirFn = std::function<base::Result<std::string>()>;
  // Admits an entry (true) or leaves it out of the snapshot (false).
  using Filter = std::function<bool(const std::string& path, const FileFacts& facts)>;

  // `hub` is shared with whoever receives from the outputs.
  Watcher(platform::FileSystem& fs, Hub& hub, WorkingDirFn workingDir);
  ~Watcher();
  Watcher(const Watcher&) = delete;
  Watcher& operator=(const Watcher&) = delete;

  // At most `n` events are handed over per cycle; zero or less: no limit.
  void setMaxEvents(int n);

  // Filters run in the order added; an entry stays only if all admit it.
  void addFilter(Filter filter);

  // Makes `path` absolute against the working directory (empty means the
  // working directory), scans it, with everything below it when recursive,
  // and adds it to the watch list. On failure nothing changes.
  base::Status addRecursive(const std::string& path);
  base::Status add(const std::string& path);

  // A copy of the snapshot.
  Snapshot watchedFiles() const;

  // Runs polling cycles, the first at once, each followed by a pause of
  // `period`, until close(). A period of zero or less is refused at once.
  base::Status start(std::chrono::nanoseconds period);

  // One polling cycle: scan, compare, hand over. Returns false once closed.
  bool cycle();

  // Stops polling and shuts the outputs.
  void close();

  // Outputs. Each hand-over blocks the watcher until a receiver takes it.
  Handoff<Event> events;
  Handoff<base::Error> errors;
  // The closed notice; the caller holds the hub's lock.
  bool closedLocked() const { return closed_; }

 private:
  struct Root {
    std::string path;
    bool recursive = false;
  };

  base::Status addRoot(const std::string& path, bool recursive);
  bool admits(const std::string& path, const FileFacts& facts) const;
  // Scans every root into `out`; a root found deleted is dropped.
  std::vector<base::Error> scanAll(Snapshot& out);
  // Adds the admitted entries of `root` to `out`.
  base::Status scanRoot(const Root& root, Snapshot& out) const;

  platform::FileSystem& fs_;
  Hub& hub_;
  WorkingDirFn workingDir_;

  mutable std::mutex mu_;  // guards the snapshot, the watch list and the settings below
  Snapshot snapshot_;
  std::vector<Root> roots_;
  std::vector<Filter> filters_;
  int maxEvents_ = 0;

  bool closed_ = false;   // under the hub's lock
  bool started_ = false;  // under the hub's lock
};

// `path` made absolute against `workingDir` and cleaned lexically: no empty,
// "." or ".." parts, no trailing separator.
std::string absolutePath(const std::string& workingDir, const std::string& path);

// The same for the path style of separator `sep`: with '\\' (Windows) '/'
// also separates, and a drive ("C:") or network root ("\\host\share")
// is kept in front and never climbed above.
std::string absolutePathWith(char sep, std::string_view workingDir, std::string_view path);

// Whether `path` names its file without needing a working folder.
bool isAbsolutePath(std::string_view path, char sep);

}  // namespace watch
