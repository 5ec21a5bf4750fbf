#include "watch/watcher.h"

#include <utility>

#include "watch/compare.h"

namespace watch {

namespace {

const char kRootDeleted[] = "error: watched file or folder deleted";

// A folder that was listed but is gone (or is no longer a folder) by the
// time the scan reaches it.
bool vanished(const base::Error& err) { return err.notFound() || err.code() == std::errc::not_a_directory; }

}  // namespace

namespace {

bool isSeparator(char c, char sep) { return c == sep || (sep == '\\' && c == '/'); }

// The part of `path` that no ".." can climb above: empty for a POSIX path,
// "C:" for a path on a Windows drive, "\\server\share" for a network path.
std::string_view rootOf(std::string_view path, char sep) {
  if (sep != '\\') return {};
  if (path.size() >= 2 && path[1] == ':' && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')))
    return path.substr(0, 2);
  if (path.size() >= 2 && isSeparator(path[0], sep) && isSeparator(path[1], sep)) {
    std::size_t end = 2;
    for (int part = 0; part < 2; ++part) {
      while (end < path.size() && !isSeparator(path[end], sep)) ++end;
      if (part == 0 && end < path.size()) ++end;
    }
    return path.substr(0, end);
  }
  return {};
}

}  // namespace

bool isAbsolutePath(std::string_view path, char sep) {
  std::string_view root = rootOf(path, sep);
  if (root.size() > 2) return true;  // a network path
  // On Windows a path rooted without a drive depends on the working folder.
  if (sep == '\\' && root.empty()) return false;
  std::string_view rest = path.substr(root.size());
  return !rest.empty() && isSeparator(rest.front(), sep);
}

std::string absolutePathWith(char sep, std::string_view workingDir, std::string_view path) {
  std::string full;
  if (isAbsolutePath(path, sep)) {
    full = path;
  } else if (!path.empty() && isSeparator(path.front(), sep)) {
    // Rooted on the working folder's drive.
    full = std::string(rootOf(workingDir, sep)) + std::string(path);
  } else {
    std::string_view root = rootOf(path, sep);
    // "C:x" names x in the working folder when that is on C:, else on C:'s root.
    if (!root.empty() && rootOf(workingDir, sep) != root) {
      full = std::string(root) + sep + std::string(path.substr(root.size()));
    } else {
      full = std::string(workingDir) + sep + std::string(path.substr(root.size()));
    }
  }
  std::string_view fullView = full;
  std::string_view root = rootOf(fullView, sep);
  std::vector<std::string_view> parts;
  std::string_view rest = fullView.substr(root.size());
  while (!rest.empty()) {
    std::size_t pos = 0;
    while (pos < rest.size() && !isSeparator(rest[pos], sep)) ++pos;
    std::string_view part = rest.substr(0, pos);
    rest = pos == rest.size() ? std::string_view() : rest.substr(pos + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string out;
  for (char c : root) out += isSeparator(c, sep) ? sep : c;
  for (auto p : parts) {
    out += sep;
    out += p;
  }
  return parts.empty() && root.size() <= 2 ? out + sep : out;
}

std::string absolutePath(const std::string& workingDir, const std::string& path) {
  return absolutePathWith(platform::separator(), workingDir, path);
}

Watcher::Watcher(platform::FileSystem& fs, Hub& hub, WorkingDirFn workingDir)
    : events(hub), errors(hub), fs_(fs), hub_(hub), workingDir_(std::move(workingDir)) {}

Watcher::~Watcher() { close(); }

void Watcher::setMaxEvents(int n) {
  std::lock_guard lk(mu_);
  maxEvents_ = n;
}

void Watcher::addFilter(Filter filter) {
  std::lock_guard lk(mu_);
  filters_.push_back(std::move(filter));
}

base::Status Watcher::addRecursive(const std::string& path) { return addRoot(path, true); }
base::Status Watcher::add(const std::string& path) { return addRoot(path, false); }

base::Status Watcher::addRoot(const std::string& path, bool recursive) {
  std::string abs;
  if (isAbsolutePath(path, platform::separator())) {
    abs = absolutePath("", path);
  } else {
    auto wd = workingDir_();
    if (!wd) return base::Fail(wd.error());
    abs = absolutePath(*wd, path);
  }
  std::lock_guard lk(mu_);
  Root root{abs, recursive};
  Snapshot found;
  auto st = scanRoot(root, found);
  if (!st) return st;
  for (auto& [p, f] : found) snapshot_.insert_or_assign(p, std::move(f));
  roots_.push_back(std::move(root));
  return base::Status::Ok();
}

Snapshot Watcher::watchedFiles() const {
  std::lock_guard lk(mu_);
  return snapshot_;
}

bool Watcher::admits(const std::string& path, const FileFacts& facts) const {
  for (const auto& f : filters_)
    if (!f(path, facts)) return false;
  return true;
}

base::Status Watcher::scanRoot(const Root& root, Snapshot& out) const {
  auto top = fs_.lstat(root.path);
  if (!top) return base::Fail(top.error());
  FileFacts topFacts = factsOf(*top);
  if (admits(root.path, topFacts)) out.insert_or_assign(root.path, std::move(topFacts));
  if (!top->isDir || top->isSymlink) return base::Status::Ok();

  // An explicit stack instead of recursion, so no depth of folders can
  // exhaust the thread's stack.
  std::vector<std::string> folders{root.path};
  while (!folders.empty()) {
    std::string dir = std::move(folders.back());
    folders.pop_back();
    auto entries = fs_.readDir(dir);
    if (!entries) {
      if (dir != root.path && vanished(entries.error())) continue;
      return base::Fail(entries.error());
    }
    for (const auto& e : *entries) {
      std::string child = platform::join(dir, e.name);
      FileFacts facts = factsOf(e);
      // A refused folder is still descended into.
      if (root.recursive && e.isDir && !e.isSymlink) folders.push_back(child);
      if (admits(child, facts)) out.insert_or_assign(std::move(child), std::move(facts));
    }
  }
  return base::Status::Ok();
}

base::Status Watcher::start(std::chrono::nanoseconds period) {
  if (period <= std::chrono::nanoseconds::zero()) return base::Fail(base::Error("error: duration is less than 1ns"));
  {
    auto lk = hub_.lock();
    if (started_) return base::Fail(base::Error("error: watcher already started"));
    started_ = true;
  }
  for (;;) {
    if (!cycle()) return base::Status::Ok();
    auto lk = hub_.lock();
    if (hub_.waitFor(lk, period, [&] { return closed_; })) return base::Status::Ok();
  }
}

std::vector<base::Error> Watcher::scanAll(Snapshot& out) {
  std::vector<base::Error> failures;
  out.reserve(snapshot_.size());
  for (auto it = roots_.begin(); it != roots_.end();) {
    auto st = scanRoot(*it, out);
    if (!st && st.error().notFound()) {  // below the root, vanished entries are skipped
      failures.emplace_back(kRootDeleted);
      // The error reports the loss of the whole root, so its entries are
      // forgotten rather than reported one by one as removed later.
      const std::string below = platform::join(it->path, "");
      std::erase_if(snapshot_, [&](const auto& kv) { return kv.first == it->path || kv.first.starts_with(below); });
      it = roots_.erase(it);
      continue;
    }
    if (!st) failures.push_back(std::move(st).error());
    ++it;
  }
  return failures;
}

bool Watcher::cycle() {
  // A scan that runs while a file is renamed can list neither the old nor
  // the new name, and would report a removal now and a creation next
  // cycle. So a scan that differs from the snapshot is repeated until two
  // scans agree (a few times at most) before it is compared.
  constexpr int kSettleScans = 3;
  std::vector<base::Error> failures;
  std::vector<Event> found;
  {
    std::lock_guard lk(mu_);
    Snapshot next;
    failures = scanAll(next);
    for (int i = 0; i < kSettleScans && failures.empty() && next != snapshot_; ++i) {
      Snapshot again;
      failures = scanAll(again);
      const bool settled = again == next;
      next = std::move(again);
      if (settled) break;
    }
    // A failed scan is incomplete: comparing it would report everything it
    // missed as removed, so the snapshot stays as it was.
    if (failures.empty()) {
      found = compare(snapshot_, next, maxEvents_);
      snapshot_ = std::move(next);
    }
  }
  // Handed over outside the lock, so a slow receiver never holds up
  // watchedFiles() or a root being added.
  for (auto& f : failures)
    if (!errors.send(std::move(f))) return false;
  for (auto& e : found)
    if (!events.send(std::move(e))) return false;
  auto lk = hub_.lock();
  return !closed_;
}

void Watcher::close() {
  auto lk = hub_.lock();
  if (closed_) return;
  closed_ = true;
  events.shutLocked();
  errors.shutLocked();
  hub_.wakeAll();
}

}  // namespace watch
