// The real atomic write when the disk fills up part of the way through: a
// file-size limit (no special rights needed) makes the system refuse the
// rest of the bytes after a first part is on disk. The target must keep its
// old bytes and the temporary file must be gone.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include "export/run.h"
#include "hardening/tree.h"
#include "platform/fs.h"
#include "testsupport/faulty_fs.h"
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

// The whole export on the real file system when the disk fills up after
// ag_names.hcl (196 bytes) and part way into servers.tarnwick.hcl (357).
TEST(AtomicWrite, ExportStopsCleanlyWhenTheDiskFills) {
  const auto exe = platform::executableFolder();
  ASSERT_TRUE(exe.ok());
  const std::string fixture = "src/export/testdata/three_servers_one_credential/";
  Tree before;
  for (const char* name : {"ag_names.csv", "connections.json", "ignoredBackups.csv"})
    before[std::string("config/") + name] = sourceFile(fixture + "config/" + name);
  before["servers/servers.tarnwick.hcl"] = "earlier\n";

  testsupport::TempDir dir;
  writeTree(dir.path(), before);
  testsupport::FaultyFileSystem fs(platform::osFileSystem());  // no faults: only the redirection
  fs.redirect(*exe, dir.path());
  std::string last;
  hclexport::Logs logs{[&](std::string_view m) { last = m; }, [](const std::string&) {}};
  int status = 0;
  {
    FileSizeLimit limit(256);
    ASSERT_TRUE(limit.ok());
    status = hclexport::run(fs, *exe, logs);
  }
  EXPECT_EQ(status, 1);
  EXPECT_EQ(last, "doconnections: os.writefile: write " + *exe + "/servers/servers.tarnwick.hcl: file too large");
  Tree want = before;
  want["servers/ag_names.hcl"] = sourceFile(fixture + "servers/ag_names.hcl");
  EXPECT_EQ(readTree(dir.path()), want);
}

}  // namespace
}  // namespace hardening
