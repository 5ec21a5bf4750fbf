// The real atomic write when the disk fills up part of the way through: a
// file-size limit (no special rights needed) makes the system refuse the
// rest of the bytes after a first part is on disk. The target must keep its
// old bytes and the temporary file must be gone.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include "hardening/tree.h"
#include "platform/fs.h"
#include "testsupport/testsupport.h"

namespace hardening {
namespace {

// Lowers the file-size limit for the lifetime of the object; writes past it
// fail with "file too large" instead of ending the process.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit lower = saved_;
    lower.rlim_cur = bytes;
    ok_ = ::setrlimit(RLIMIT_FSIZE, &lower) == 0;
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, previous_);
  }
  bool ok() const { return ok_; }

 private:
  rlimit saved_{};
  void (*previous_)(int) = nullptr;
  bool ok_ = false;
};

TEST(AtomicWrite, DiskFullHalfWayKeepsOldFileAndLeavesNoTemporary) {
  struct Case {
    const char* name;
    bool existing;
    size_t size;
  };
  const Case cases[] = {
      {"replacing a file", true, 64 * 1024},
      {"creating a file", false, 64 * 1024},
  };
  for (const auto& c : cases) {
    testsupport::TempDir dir;
    Tree before = {{"keep.txt", "another file\n"}};
    if (c.existing) before["servers.tarnwick.hcl"] = "earlier\n";
    writeTree(dir.path(), before);
    const std::string target = dir.path() + "/servers.tarnwick.hcl";
    base::Status st = base::Status::Ok();
    {
      FileSizeLimit limit(4096);
      ASSERT_TRUE(limit.ok()) << c.name;
      st = platform::osFileSystem().writeFileAtomic(target, std::string(c.size, 'x'), 0600);
    }
    ASSERT_FALSE(st.ok()) << c.name;
    EXPECT_EQ(st.error().text(), "write " + target + ": file too large") << c.name;
    EXPECT_EQ(readTree(dir.path()), before) << c.name;
  }
}

}  // namespace
}  // namespace hardening
