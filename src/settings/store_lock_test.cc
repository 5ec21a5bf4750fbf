// How the package lock is held while the store file is read and written.
#include <gtest/gtest.h>

#include <thread>

#include "settings/app.h"
#include "settings/connections.h"
#include "testsupport/memory_fs.h"

namespace settings {
namespace {

// Hands every call to an in-memory file system and notes, for each call on the
// store, how mu() is held at that moment. The probe runs on another thread:
// a thread may not try a lock it already holds.
class LockProbe final : public platform::FileSystem {
 public:
  std::string seen;

  base::Result<std::string> readFile(const std::string& path) override {
    note("read");
    return inner_.readFile(path);
  }
  base::Status writeFileAtomic(const std::string& path, std::string_view data, uint32_t perm) override {
    note("write");
    return inner_.writeFileAtomic(path, data, perm);
  }
  base::Status mkdirAll(const std::string& path, uint32_t perm) override {
    note("mkdir");
    return inner_.mkdirAll(path, perm);
  }
  base::Result<platform::FileInfo> lstat(const std::string& path) override {
    note("lstat");
    return inner_.lstat(path);
  }
  base::Result<std::vector<platform::FileInfo>> readDir(const std::string& path) override {
    note("readdir");
    return inner_.readDir(path);
  }

 private:
  void note(const char* call) {
    std::string held;
    std::thread([&held] {
      if (mu().try_lock()) {
        mu().unlock();
        held = "free";
      } else if (mu().try_lock_shared()) {
        mu().unlock_shared();
        held = "shared";
      } else {
        held = "exclusive";
      }
    }).join();
    seen += std::string(call) + " " + held + "\n";
  }

 public:
  testsupport::MemoryFs inner;

 private:
  platform::FileSystem& inner_ = inner;
};

TEST(StoreLock, ReadsShareTheLockTheWriteHoldsItAlone) {
  LockProbe fs;
  fs.inner.dir("/w");
  fs.inner.dir("/w/config");
  const std::string folder = testsupport::native("/w");
  // Missing: looked up under the shared lock, then created under the
  // exclusive one.
  auto created = ReadConnections(fs, folder);
  EXPECT_FALSE(created.error) << created.error->text();
  EXPECT_EQ(fs.seen, "lstat shared\nwrite exclusive\n");
  fs.seen.clear();
  auto read = ReadConnections(fs, folder);
  EXPECT_FALSE(read.error) << read.error->text();
  EXPECT_EQ(fs.seen, "lstat shared\nread shared\n");
}

}  // namespace
}  // namespace settings
