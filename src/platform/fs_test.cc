#include "platform/fs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace platform {
namespace {

namespace stdfs = std::filesystem;

class TempDir {
 public:
  TempDir() {
    std::string tmpl = (stdfs::temp_directory_path() / "tw-fs-XXXXXX").string();
    path_ = ::mkdtemp(tmpl.data());
  }
  ~TempDir() {
    std::error_code ec;
    stdfs::permissions(path_, stdfs::perms::owner_all, ec);
    stdfs::remove_all(path_, ec);
  }
  std::string path(const std::string& rel = "") const { return rel.empty() ? path_ : path_ + "/" + rel; }
  void write(const std::string& rel, const std::string& text) const {
    stdfs::create_directories(stdfs::path(path(rel)).parent_path());
    std::ofstream(path(rel), std::ios::binary) << text;
  }

 private:
  std::string path_;
};

TEST(Walk, AscendingOrderFoldersFirstNoLinksFollowed) {
  TempDir t;
  t.write("b.hcl", "");
  t.write("a/z.hcl", "");
  t.write("c.hcl", "");
  t.write("a.txt", "");
  ASSERT_EQ(::symlink(t.path("a").c_str(), t.path("link").c_str()), 0);
  ASSERT_EQ(::symlink(t.path("none").c_str(), t.path("dangling").c_str()), 0);
  // The full walk and the one over names and kinds see the same entries.
  for (auto* fn : {&walk, &walkNames}) {
    std::string seen;
    auto st = fn(osFileSystem(), t.path(), [&](const std::string& p, const FileInfo& fi) {
      seen += p.substr(t.path().size()) + (fi.isDir ? "/" : "") + (fi.isSymlink ? "@" : "") + "\n";
      return true;
    });
    ASSERT_TRUE(st.ok());
    EXPECT_EQ(seen, "/\n/a/\n/a/z.hcl\n/a.txt\n/b.hcl\n/c.hcl\n/dangling@\n/link@\n");
  }
}

TEST(Walk, MissingRootIsAnError) {
  TempDir t;
  auto st = walk(osFileSystem(), t.path("none"), [](const std::string&, const FileInfo&) { return true; });
  ASSERT_FALSE(st.ok());
  EXPECT_TRUE(st.error().notFound());
  EXPECT_EQ(st.error().text(), "lstat " + t.path("none") + ": no such file or directory");
}

TEST(ReadFile, ErrorsNameOperationAndPath) {
  TempDir t;
  t.write("d.hcl/x", "");
  auto r = osFileSystem().readFile(t.path("none.hcl"));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().text(), "open " + t.path("none.hcl") + ": no such file or directory");
  auto d = osFileSystem().readFile(t.path("d.hcl"));
  ASSERT_FALSE(d.ok());
  EXPECT_EQ(d.error().text(), "read " + t.path("d.hcl") + ": is a directory");
}

TEST(ReadFile, WholeContentWhateverTheSizeSays) {
  TempDir t;
  std::string large(300000, 'x');
  for (size_t i = 0; i < large.size(); i += 97) large[i] = '\n';
  t.write("empty", "");
  t.write("small", "a = 1\n");
  t.write("large", large);
  EXPECT_EQ(osFileSystem().readFile(t.path("empty")).value(), "");
  EXPECT_EQ(osFileSystem().readFile(t.path("small")).value(), "a = 1\n");
  EXPECT_EQ(osFileSystem().readFile(t.path("large")).value(), large);
  // A file whose size the system gives as 0 is read to its end all the same.
  std::ifstream in("/proc/self/mounts", std::ios::binary);
  std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto mounts = osFileSystem().readFile("/proc/self/mounts");
  ASSERT_TRUE(mounts.ok());
  EXPECT_FALSE(mounts->empty());
  EXPECT_EQ(*mounts, expected);
}

TEST(ReadFile, NamedPipeDoesNotWaitForAWriter) {
  TempDir t;
  ASSERT_EQ(::mkfifo(t.path("pipe.hcl").c_str(), 0600), 0);
  auto r = osFileSystem().readFile(t.path("pipe.hcl"));
  ASSERT_TRUE(r.ok()) << r.error().text();
  EXPECT_EQ(*r, "");
}

TEST(ReadFile, RefusesAFileOverTheLimitWithoutReadingIt) {
  TempDir t;
  t.write("huge.hcl", "");
  ASSERT_EQ(::truncate(t.path("huge.hcl").c_str(), static_cast<off_t>(kMaxReadBytes + 1)), 0);
  auto r = osFileSystem().readFile(t.path("huge.hcl"));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().text(), "read " + t.path("huge.hcl") + ": file is larger than 256 MiB");
}

TEST(WriteFileAtomic, ReplacesKeepsModeAndLeavesNoTemporary) {
  TempDir t;
  auto& fs = osFileSystem();
  ASSERT_TRUE(fs.writeFileAtomic(t.path("a.hcl"), "one", 0600).ok());
  ::chmod(t.path("a.hcl").c_str(), 0640);
  ASSERT_TRUE(fs.writeFileAtomic(t.path("a.hcl"), "two", 0600).ok());
  EXPECT_EQ(*fs.readFile(t.path("a.hcl")), "two");
  struct stat st {};
  ASSERT_EQ(::stat(t.path("a.hcl").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  auto entries = fs.readDir(t.path());
  ASSERT_TRUE(entries.ok());
  ASSERT_EQ(entries->size(), 1u);
  EXPECT_EQ((*entries)[0].name, "a.hcl");
}

TEST(WriteFileAtomic, FailureLeavesOldFileAndNoTemporary) {
  if (::geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
  TempDir t;
  auto& fs = osFileSystem();
  ASSERT_TRUE(fs.writeFileAtomic(t.path("a.hcl"), "old", 0600).ok());
  ::chmod(t.path().c_str(), 0500);
  auto st = fs.writeFileAtomic(t.path("a.hcl"), "new", 0600);
  ::chmod(t.path().c_str(), 0700);
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(*fs.readFile(t.path("a.hcl")), "old");
  EXPECT_EQ(fs.readDir(t.path())->size(), 1u);
}

TEST(MkdirAll, CreatesParentsAndAcceptsExisting) {
  TempDir t;
  auto& fs = osFileSystem();
  ASSERT_TRUE(fs.mkdirAll(t.path("x/y/z"), 0700).ok());
  ASSERT_TRUE(fs.mkdirAll(t.path("x/y/z"), 0700).ok());
  EXPECT_TRUE(fs.lstat(t.path("x/y/z"))->isDir);
  t.write("f", "");
  EXPECT_FALSE(fs.mkdirAll(t.path("f"), 0700).ok());
}

TEST(ExecutablePath, PointsAtThisTest) {
  auto p = executablePath();
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(baseName(*p), "platform_test");
}

}  // namespace
}  // namespace platform
