#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs.h"

// An in-memory file system for tests that do not test the real one: a map
// of paths to facts and contents. Folders are entries whose isDir is set; a
// folder's content is every entry whose parent is that folder. Errors are
// worded as the POSIX file system words them.
namespace testsupport {

// Tests write their paths in POSIX form under a root such as "/w". On
// Windows the code under test sees them as "Z:\w\...": `native` turns a path
// or a whole expected text into that form, `posixForm` turns a path the code
// asks for back.
std::string native(std::string text);
std::string posixForm(std::string path);

class MemoryFs final : public platform::FileSystem {
 public:
  // Adds or replaces an entry with facts only (its content reads as empty);
  // missing parent folders are not implied.
  void put(const std::string& path, uint64_t size, int64_t mtime, uint32_t mode = 0644);
  void dir(const std::string& path, int64_t mtime = 1, uint32_t mode = 0755);
  // A file holding `text`, with its missing parent folders.
  void write(const std::string& path, std::string_view text, uint32_t mode = 0644);
  // Removes an entry and everything below it.
  void remove(const std::string& path);
  // The content of a file, or "<missing>" when there is no such file.
  std::string read(const std::string& path);
  // Whether any entry is at `path`.
  bool exists(const std::string& path);

  base::Result<std::string> readFile(const std::string& path) override;
  base::Status writeFileAtomic(const std::string& path, std::string_view data, uint32_t perm) override;
  base::Status mkdirAll(const std::string& path, uint32_t perm) override;
  base::Result<platform::FileInfo> lstat(const std::string& path) override;
  base::Result<std::vector<platform::FileInfo>> readDir(const std::string& path) override;

  // Changes made the first time a folder is listed, just before or just
  // after its listing is taken: a scan that races with a change.
  std::map<std::string, std::function<void()>> beforeListing, afterListing;
  std::set<std::string> vanishOnList;  // folders that are gone by the time they are listed
  std::set<std::string> failListing;   // folders that cannot be read (permission denied)
  std::set<std::string> refuseReads;   // files that cannot be opened (permission denied)
  std::set<std::string> refuseWrites;  // files whose atomic write is refused (permission denied)

 private:
  struct Entry {
    platform::FileInfo info;
    std::string content;
  };
  void putLocked(const std::string& path, Entry entry);
  void runOnce(std::map<std::string, std::function<void()>>& hooks, const std::string& path);
  base::Result<std::vector<platform::FileInfo>> list(const std::string& path, const std::string& asked);

  // Changes from another thread go through put, dir, write and remove.
  std::mutex mu_;
  std::map<std::string, Entry> entries_;
};

}  // namespace testsupport
