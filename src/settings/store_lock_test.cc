// How the package lock is held while the store file is read and written.
#include <gtest/gtest.h>

#include <thread>

#include "fileio/tempdir_testing.h"
#include "settings/app.h"
#include "settings/connections.h"

namespace settings {
namespace {

// Hands every call to the real file system and notes, for each call on the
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

  platform::FileSystem& inner_ = platform::osFileSystem();
};

TEST(StoreLock, ReadsShareTheLockTheWriteHoldsItAlone) {
  testing_tempdir::TempDir t;
  t.mkdir("config");
  LockProbe fs;
  // Missing: looked up under the shared lock, then created under the
  // exclusive one.
  auto created = readConnectionsIn(fs, t.path());
  EXPECT_FALSE(created.error) << created.error->text();
  EXPECT_EQ(fs.seen, "lstat shared\nwrite exclusive\n");
  fs.seen.clear();
  auto read = readConnectionsIn(fs, t.path());
  EXPECT_FALSE(read.error) << read.error->text();
  EXPECT_EQ(fs.seen, "lstat shared\nread shared\n");
}

}  // namespace
}  // namespace settings
