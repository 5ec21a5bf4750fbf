#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "platform/fs.h"

// An in-memory file system for the watcher's tests: a map of absolute paths
// to facts. Folders are entries whose isDir is set; a folder's content is
// every entry whose parent is that folder.
namespace watch::testing {

// The tests write their paths in POSIX form under the root "/w". On Windows
// the watcher sees them as "Z:\w\...": `native` turns a whole expected text
// into that form, `posixForm` turns a path the watcher asks for back.
inline std::string native(std::string text) {
  if (platform::separator() == '/') return text;
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool rootStart = text.compare(i, 2, "/w") == 0 && (i + 2 == text.size() || text[i + 2] == '/' ||
                                                            text[i + 2] == ':' || text[i + 2] == ' ' ||
                                                            text[i + 2] == ']' || text[i + 2] == '\n');
    const bool atStart = i == 0 || text[i - 1] == ' ' || text[i - 1] == '[' || text[i - 1] == '\n';
    if (rootStart && atStart) out += "Z:";
    out += text[i] == '/' ? platform::separator() : text[i];
  }
  return out;
}

inline std::string posixForm(std::string path) {
  if (platform::separator() == '/') return path;
  if (path.starts_with("Z:")) path.erase(0, 2);
  for (char& c : path) {
    if (c == platform::separator()) c = '/';
  }
  return path;
}

class FakeFs final : public platform::FileSystem {
 public:
  // Adds or replaces an entry; missing parent folders are not implied.
  void put(const std::string& path, uint64_t size, int64_t mtime, uint32_t mode = 0644) {
    std::lock_guard lk(mu);
    platform::FileInfo fi;
    fi.name = path.substr(path.find_last_of('/') + 1);
    fi.size = size;
    fi.mtimeNs = mtime;
    fi.mode = mode;
    entries[path] = fi;
  }
  void dir(const std::string& path, int64_t mtime = 1, uint32_t mode = 0755) {
    put(path, 4096, mtime, mode);
    std::lock_guard lk(mu);
    entries[path].isDir = true;
  }
  // Removes an entry and everything below it.
  void remove(const std::string& path) {
    std::lock_guard lk(mu);
    for (auto it = entries.begin(); it != entries.end();)
      it = (it->first == path || it->first.starts_with(path + "/")) ? entries.erase(it) : std::next(it);
  }

  base::Result<platform::FileInfo> lstat(const std::string& asked) override {
    const std::string path = posixForm(asked);
    std::lock_guard lk(mu);
    auto it = entries.find(path);
    if (it == entries.end())
      return base::Fail(base::systemError("lstat", asked, std::make_error_code(std::errc::no_such_file_or_directory)));
    return it->second;
  }

  base::Result<std::vector<platform::FileInfo>> readDir(const std::string& asked) override {
    const std::string path = posixForm(asked);
    runOnce(beforeListing, path);
    auto out = list(path, asked);
    runOnce(afterListing, path);
    return out;
  }

  base::Result<std::string> readFile(const std::string& path) override {
    return base::Fail(base::systemError("open", path, std::make_error_code(std::errc::operation_not_supported)));
  }
  base::Status writeFileAtomic(const std::string& path, std::string_view, uint32_t) override {
    return base::Fail(base::systemError("open", path, std::make_error_code(std::errc::operation_not_supported)));
  }
  base::Status mkdirAll(const std::string& path, uint32_t) override {
    return base::Fail(base::systemError("mkdir", path, std::make_error_code(std::errc::operation_not_supported)));
  }

  // Changes made the first time a folder is listed, just before or just
  // after its listing is taken: a scan that races with a change.
  std::map<std::string, std::function<void()>> beforeListing, afterListing;

  // Changes from another thread go through put, dir and remove.
  std::mutex mu;
  std::map<std::string, platform::FileInfo> entries;
  std::set<std::string> vanishOnList;  // folders that are gone by the time they are listed
  std::set<std::string> failListing;   // folders that cannot be read
 private:
  void runOnce(std::map<std::string, std::function<void()>>& hooks, const std::string& path) {
    std::function<void()> hook;
    {
      std::lock_guard lk(mu);
      auto it = hooks.find(path);
      if (it == hooks.end()) return;
      hook = std::move(it->second);
      hooks.erase(it);
    }
    hook();
  }

  base::Result<std::vector<platform::FileInfo>> list(const std::string& path, const std::string& asked) {
    std::lock_guard lk(mu);
    if (failListing.contains(path))
      return base::Fail(base::systemError("open", asked, std::make_error_code(std::errc::permission_denied)));
    auto it = entries.find(path);
    if (it == entries.end() || vanishOnList.contains(path))
      return base::Fail(base::systemError("open", asked, std::make_error_code(std::errc::no_such_file_or_directory)));
    std::vector<platform::FileInfo> out;
    const std::string prefix = path == "/" ? "/" : path + "/";
    for (auto e = entries.upper_bound(prefix); e != entries.end() && e->first.starts_with(prefix); ++e)
      if (e->first.find('/', prefix.size()) == std::string::npos) out.push_back(e->second);
    return out;
  }
};

}  // namespace watch::testing
