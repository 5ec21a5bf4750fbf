/*
 * Keeps a tree of files and folders in a map from POSIX path to entry, with failures and hooks a
 * test can set for single paths. The methods that set up or inspect the tree take POSIX paths as
 * they are, while the file system calls first pass theirs through posixForm. Methods that touch
 * the map lock mu_ themselves, except putLocked, whose caller must hold it. readDir runs its hooks
 * with the lock released, so that a hook can change the tree around a listing.
 */
#include "testsupport/memory_fs.h"

#include <system_error>
#include <utility>

namespace testsupport {

namespace {

base::Error failure(const char* op, const std::string& path, std::errc code) {
  return base::systemError(op, path, std::make_error_code(code));
}

// The folder holding a POSIX path; empty for the root and for a bare name.
std::string parentOf(const std::string& path) {
  // "/w/a/b" gives "/w/a", then "/w", then the empty string, which ends the loops that climb the
  // tree.
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return "";
  return path.substr(0, slash);
}

}  // namespace

// Turns whole messages, not just paths: where the separator is a backslash, "open /w/a" becomes
// "open Z:\w\a". Only "/w" as a complete first component gets the drive, so "/work" does not, but
// each slash in the text is replaced.
std::string native(std::string text) {
  if (platform::separator() == '/') return text;
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool rootStart =
        text.compare(i, 2, "/w") == 0 && (i + 2 == text.size() || text[i + 2] == '/' || text[i + 2] == ':' ||
                                          text[i + 2] == ' ' || text[i + 2] == ']' || text[i + 2] == '\n');
    const bool atStart = i == 0 || text[i - 1] == ' ' || text[i - 1] == '[' || text[i - 1] == '\n';
    if (rootStart && atStart) out += "Z:";
    out += text[i] == '/' ? platform::separator() : text[i];
  }
  return out;
}

// Undoes native for a single path, so that the map is searched by one spelling on each system.
std::string posixForm(std::string path) {
  if (platform::separator() == '/') return path;
  if (path.starts_with("Z:")) path.erase(0, 2);
  for (char& c : path) {
    if (c == platform::separator()) c = '/';
  }
  return path;
}

// For a name without a slash, find_last_of gives npos, and adding 1 wraps to 0, which keeps the
// whole name. An entry already at the path is replaced.
void MemoryFs::putLocked(const std::string& path, Entry entry) {
  entry.info.name = path.substr(path.find_last_of('/') + 1);
  entries_[path] = std::move(entry);
}

// Records a size without any content, so the two need not agree, and makes no parent folders.
void MemoryFs::put(const std::string& path, uint64_t size, int64_t mtime, uint32_t mode) {
  std::lock_guard lk(mu_);
  Entry e;
  e.info.size = size;
  e.info.mtimeNs = mtime;
  e.info.mode = mode;
  putLocked(path, std::move(e));
}

void MemoryFs::dir(const std::string& path, int64_t mtime, uint32_t mode) {
  std::lock_guard lk(mu_);
  Entry e;
  e.info.isDir = true;
  e.info.size = 4096;
  e.info.mtimeNs = mtime;
  e.info.mode = mode;
  putLocked(path, std::move(e));
}

void MemoryFs::write(const std::string& path, std::string_view text, uint32_t mode) {
  std::lock_guard lk(mu_);
  // Makes the missing folders above the file and leaves existing ones alone, whereas
  // writeFileAtomic fails when the parent is missing.
  for (std::string p = parentOf(path); !p.empty(); p = parentOf(p)) {
    if (entries_.contains(p)) continue;
    Entry folder;
    folder.info.isDir = true;
    folder.info.size = 4096;
    folder.info.mode = 0755;
    putLocked(p, std::move(folder));
  }
  Entry e;
  e.info.size = text.size();
  e.info.mode = mode;
  e.content = std::string(text);
  putLocked(path, std::move(e));
}

void MemoryFs::remove(const std::string& path) {
  std::lock_guard lk(mu_);
  // Goes through the whole map because a folder and its contents need not be neighbours: "/w/a-b"
  // sorts between "/w/a" and "/w/a/c". The added slash keeps "/w/ab" when "/w/a" is removed.
  for (auto it = entries_.begin(); it != entries_.end();)
    it = (it->first == path || it->first.starts_with(path + "/")) ? entries_.erase(it) : std::next(it);
}

// A folder gives "<missing>" too; exists tells the two apart.
std::string MemoryFs::read(const std::string& path) {
  std::lock_guard lk(mu_);
  auto it = entries_.find(path);
  if (it == entries_.end() || it->second.info.isDir) return "<missing>";
  return it->second.content;
}

bool MemoryFs::exists(const std::string& path) {
  std::lock_guard lk(mu_);
  return entries_.contains(path);
}

base::Result<std::string> MemoryFs::readFile(const std::string& asked) {
  const std::string path = posixForm(asked);
  std::lock_guard lk(mu_);
  auto it = entries_.find(path);
  if (it == entries_.end()) return base::Fail(failure("open", asked, std::errc::no_such_file_or_directory));
  // Checked after the lookup, so a path that is both refused and absent reports that it does not
  // exist. For writes the refusal comes first.
  if (refuseReads.contains(path)) return base::Fail(failure("open", asked, std::errc::permission_denied));
  // A folder opens for reading and fails at the first read.
  if (it->second.info.isDir) return base::Fail(failure("read", asked, std::errc::is_a_directory));
  return it->second.content;
}

base::Status MemoryFs::writeFileAtomic(const std::string& asked, std::string_view data, uint32_t perm) {
  const std::string path = posixForm(asked);
  std::lock_guard lk(mu_);
  if (refuseWrites.contains(path)) return base::Fail(failure("open", asked, std::errc::permission_denied));
  const std::string parent = parentOf(path);
  // A bare name or an entry directly under the root has no parent to check.
  if (!parent.empty()) {
    auto p = entries_.find(parent);
    if (p == entries_.end()) return base::Fail(failure("open", asked, std::errc::no_such_file_or_directory));
    if (!p->second.info.isDir) return base::Fail(failure("open", asked, std::errc::not_a_directory));
  }
  auto it = entries_.find(path);
  if (it != entries_.end() && it->second.info.isDir)
    return base::Fail(failure("open", asked, std::errc::is_a_directory));
  // The new entry replaces the old one whole, so an earlier modification time is not carried over.
  Entry e;
  // An existing file keeps its permission bits; a new one gets `perm`.
  e.info.mode = it != entries_.end() ? it->second.info.mode : perm;
  e.info.size = data.size();
  e.content = std::string(data);
  putLocked(path, std::move(e));
  return base::Status::Ok();
}

base::Status MemoryFs::mkdirAll(const std::string& asked, uint32_t perm) {
  const std::string path = posixForm(asked);
  std::lock_guard lk(mu_);
  // Climbs to the nearest existing entry before making anything, so a file in the way leaves the
  // tree unchanged. With only "/w" there, "/w/a/b" collects "/w/a/b" and "/w/a", which are then
  // made in reverse, parent first.
  std::vector<std::string> missing;
  for (std::string p = path; !p.empty(); p = parentOf(p)) {
    auto it = entries_.find(p);
    if (it == entries_.end()) {
      missing.push_back(p);
      continue;
    }
    // As the real one, the error names the entry in the way.
    if (!it->second.info.isDir)
      return base::Fail(failure("mkdir", p == path ? asked : native(p), std::errc::not_a_directory));
    break;
  }
  for (auto p = missing.rbegin(); p != missing.rend(); ++p) {
    Entry folder;
    folder.info.isDir = true;
    folder.info.size = 4096;
    folder.info.mode = perm;
    putLocked(*p, std::move(folder));
  }
  return base::Status::Ok();
}

base::Result<platform::FileInfo> MemoryFs::lstat(const std::string& asked) {
  const std::string path = posixForm(asked);
  std::lock_guard lk(mu_);
  auto it = entries_.find(path);
  if (it == entries_.end()) return base::Fail(failure("lstat", asked, std::errc::no_such_file_or_directory));
  return it->second.info;
}

base::Result<std::vector<platform::FileInfo>> MemoryFs::readDir(const std::string& asked) {
  const std::string path = posixForm(asked);
  // Both hooks run even when the listing fails, and what the second one changes does not show in
  // this result.
  runOnce(beforeListing, path);
  auto out = list(path, asked);
  runOnce(afterListing, path);
  return out;
}

// The hook is taken out under the lock but called after its release, so it can use methods that
// lock mu_. Being erased first, it does not run again at the next listing.
void MemoryFs::runOnce(std::map<std::string, std::function<void()>>& hooks, const std::string& path) {
  std::function<void()> hook;
  {
    std::lock_guard lk(mu_);
    auto it = hooks.find(path);
    if (it == hooks.end()) return;
    hook = std::move(it->second);
    hooks.erase(it);
  }
  hook();
}

base::Result<std::vector<platform::FileInfo>> MemoryFs::list(const std::string& path, const std::string& asked) {
  std::lock_guard lk(mu_);
  if (failListing.contains(path)) return base::Fail(failure("open", asked, std::errc::permission_denied));
  // The root is always there to list, so that a test can see everything made.
  const bool there = path == "/" || entries_.contains(path);
  // A path in vanishOnList keeps its entry, so lstat still finds it while listing it fails, as if
  // it had been deleted in between.
  if (!there || vanishOnList.contains(path))
    return base::Fail(failure("open", asked, std::errc::no_such_file_or_directory));
  std::vector<platform::FileInfo> out;
  // The closing slash keeps out siblings such as "/w/ab" when "/w/a" is listed. A further slash
  // behind the prefix marks a deeper entry: listing "/w" gives "/w/a" but not "/w/a/b".
  const std::string prefix = path == "/" ? "/" : path + "/";
  for (auto e = entries_.upper_bound(prefix); e != entries_.end() && e->first.starts_with(prefix); ++e)
    if (e->first.find('/', prefix.size()) == std::string::npos) out.push_back(e->second.info);
  return out;
}

}  // namespace testsupport
