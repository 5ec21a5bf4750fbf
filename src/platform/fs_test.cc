/*
 * Exercises folder walks, whole-file reads, atomic writes, look-ups and folder creation, mostly on
 * the real file system inside temporary folders. A test builds files, links and modes with POSIX
 * calls, runs an operation and compares the outcome as text: a trace of walked entries, an error
 * message, or a folder listing that would also reveal a leftover temporary file. RefusedListing
 * puts a failure between the walk and the real system, while runAs moves writes into a child
 * process under another user and brings the result back as text. Which ownership and permission
 * tests run depends on whether the process is root.
 */
#include "platform/fs.h"

#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "testsupport/memory_fs.h"
#include "testsupport/temp_dir.h"

namespace platform {
namespace {

namespace stdfs = std::filesystem;

using testsupport::TempDir;

TEST(Walk, AscendingOrderFoldersFirstNoLinksFollowed) {
  TempDir t;
  t.write("b.hcl", "");
  t.write("a/z.hcl", "");
  t.write("c.hcl", "");
  t.write("a.txt", "");
  // One link leads to a folder and one to nothing. Both must show up as plain entries: entering
  // the first would list z.hcl twice, and resolving the second would fail.
  ASSERT_EQ(::symlink(t.path("a").c_str(), t.path("link").c_str()), 0);
  ASSERT_EQ(::symlink(t.path("none").c_str(), t.path("dangling").c_str()), 0);
  // The full walk and the one over names and kinds see the same entries.
  for (auto* fn : {&walk, &walkNames}) {
    std::string seen;
    auto st = fn(osFileSystem(), t.path(), [&](const std::string& p, const FileInfo& fi) {
      // The trace keeps what follows the root's path, so the root itself leaves an empty name and
      // shows as "/", and the folder a as "/a/". Sorted as whole path strings, a.txt would come
      // before a/z.hcl because '.' is below '/'; the expected text has the folder's content first.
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
  // The operation in the message shows that the root is examined as an entry before its listing is
  // tried.
  EXPECT_EQ(st.error().text(), "lstat " + t.path("none") + ": no such file or directory");
}

// The real file system, except that listing one folder is refused.
class RefusedListing final : public FileSystem {
 public:
  explicit RefusedListing(std::string refused) : refused_(std::move(refused)) {}
  // readFileInto and checkWritable are not overridden here, so the versions of the base class
  // serve them.
  base::Result<std::string> readFile(const std::string& p) override { return osFileSystem().readFile(p); }
  base::Status writeFileAtomic(const std::string& p, std::string_view d, uint32_t perm) override {
    return osFileSystem().writeFileAtomic(p, d, perm);
  }
  base::Status mkdirAll(const std::string& p, uint32_t perm) override { return osFileSystem().mkdirAll(p, perm); }
  base::Result<FileInfo> lstat(const std::string& p) override { return osFileSystem().lstat(p); }
  base::Result<FileInfo> stat(const std::string& p) override { return osFileSystem().stat(p); }
  base::Result<std::vector<FileInfo>> readDir(const std::string& p) override {
    // The comparison is by spelling, not by folder: the path must be written as the walk builds
    // it. The error has the operation and form of a real refusal, which the texts checked in the
    // test below depend on.
    if (p == refused_)
      return base::Fail(base::systemError("open", p, std::make_error_code(std::errc::permission_denied)));
    return osFileSystem().readDir(p);
  }

 private:
  std::string refused_;
};

// What the walk options change: a root that is a link to a folder is walked
// under its own name when asked (links below it stay unfollowed), and a
// folder that cannot be listed is told about and passed when asked.
TEST(Walk, OptionsFollowTheRootAndGoOnPastAFolder) {
  TempDir t;
  t.write("real/a/x.hcl", "");
  t.write("real/b/y.hcl", "");
  t.write("real/c.hcl", "");
  ASSERT_EQ(::symlink(t.path("real").c_str(), t.path("link").c_str()), 0);
  // A link below the root, to a folder that is walked anyway. It must stay a "d@" entry even when
  // the root link is followed.
  ASSERT_EQ(::symlink(t.path("real/a").c_str(), t.path("real/d").c_str()), 0);
  // `want` is the trace of one walk. A line with "? " marks a folder reported to the callback and
  // passed, one with "! " the error that ended the walk.
  struct Case {
    std::string what, root;
    bool followRoot, goOn;
    std::string want;
  };
  const Case cases[] = {
      {"a link root is an entry of its own", "link", false, false, "link@\n"},
      {"a link root followed", "link", true, false,
       "link/\nlink/a/\nlink/a/x.hcl\nlink/b/\nlink/b/y.hcl\nlink/c.hcl\nlink/d@\n"},
      {"a folder root is walked either way", "real", true, false,
       "real/\nreal/a/\nreal/a/x.hcl\nreal/b/\nreal/b/y.hcl\nreal/c.hcl\nreal/d@\n"},
      {"an unlisted folder ends the walk", "link", true, false, "link/\nlink/a/\n! link/a\n"},
      {"an unlisted folder is passed", "link", true, true,
       "link/\nlink/a/\n? link/a\nlink/b/\nlink/b/y.hcl\nlink/c.hcl\nlink/d@\n"},
  };
  for (const auto& c : cases) {
    // The wording of `what` selects the refusal: a case is refused a listing when its text
    // contains "unlisted", so rewording a case can change what it tests.
    const bool refuse = c.what.find("unlisted") != std::string::npos;
    // The folder is named through the link, as link/a and not real/a, because the followed root
    // keeps its own name in the paths below it.
    RefusedListing fs(refuse ? t.path("link/a") : std::string());
    std::string seen;
    WalkOptions options;
    options.followRoot = c.followRoot;
    // Without a callback the first folder that cannot be listed ends the walk with its error; with
    // one that returns true the walk goes on to the next entry.
    if (c.goOn) {
      options.unlisted = [&](const std::string& folder, const base::Error& e) {
        EXPECT_EQ(e.text(), "open " + folder + ": permission denied");
        // Written into the same trace as the entries, which fixes the order: the folder is first
        // visited as "link/a/", and the failure to list it is told afterwards.
        seen += "? " + folder.substr(t.path().size() + 1) + "\n";
        return true;
      };
    }
    auto st = walkNames(
        fs, t.path(c.root),
        [&](const std::string& p, const FileInfo& fi) {
          seen += p.substr(t.path().size() + 1) + (fi.isDir ? "/" : "") + (fi.isSymlink ? "@" : "") + "\n";
          return true;
        },
        options);
    // Cuts the folder out of "open <temp>/link/a: permission denied": 5 characters for "open ",
    // then the temporary path and its slash, then the 6 characters of "link/a".
    if (!st.ok()) seen += "! " + st.error().text().substr(5 + t.path().size() + 1, 6) + "\n";
    EXPECT_EQ(seen, c.want) << c.what;
  }
}

TEST(ReadFile, ErrorsNameOperationAndPath) {
  TempDir t;
  // Writing d.hcl/x makes d.hcl a folder. Opening it for reading succeeds, so the error below
  // comes from the read and names that operation.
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
  // The newlines give the content a period of 97 bytes. A block of 65536 bytes put in the wrong
  // place would show, as 65536 is not a multiple of 97; a run of equal bytes would hide it.
  for (size_t i = 0; i < large.size(); i += 97) large[i] = '\n';
  t.write("empty", "");
  t.write("small", "a = 1\n");
  t.write("large", large);
  EXPECT_EQ(osFileSystem().readFile(t.path("empty")).value(), "");
  EXPECT_EQ(osFileSystem().readFile(t.path("small")).value(), "a = 1\n");
  EXPECT_EQ(osFileSystem().readFile(t.path("large")).value(), large);
  // A file whose size the system gives as 0 is read to its end all the same.
  std::ifstream in("/proc/self/mounts", std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto mounts = osFileSystem().readFile("/proc/self/mounts");
  ASSERT_TRUE(mounts.ok());
  EXPECT_FALSE(mounts->empty());
  EXPECT_EQ(*mounts, expected);
}

TEST(ReadFileInto, OneBufferHoldsEachFileAsReadFileGivesIt) {
  TempDir t;
  std::string large(300000, 'x');
  for (size_t i = 0; i < large.size(); i += 97) large[i] = '\n';
  t.write("large", large);
  t.write("small", "a = 1\n");
  t.write("empty", "");
  t.write("d.hcl/x", "");
  ASSERT_EQ(::mkfifo(t.path("pipe.hcl").c_str(), 0600), 0);
  // The mounts' size reads as 0: their room grows from one byte while what
  // was read is kept. Then each file after a larger one, so that stale
  // bytes would show.
  const std::string paths[] = {"/proc/self/mounts", t.path("large"),    t.path("small"),
                               t.path("empty"),     t.path("none.hcl"), t.path("d.hcl"),
                               t.path("large"),     t.path("pipe.hcl"), t.path("small")};
  // As readFile: the content or the error's text.
  auto outcome = [](const base::Result<std::string>& r) {
    return r.ok() ? "content " + *r : "error " + r.error().text();
  };
  // Shared by the whole loop on purpose: what one file or failure leaves behind must not reach the
  // next result.
  FileBytes buffer;
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    const std::string want = outcome(osFileSystem().readFile(path));
    auto st = osFileSystem().readFileInto(path, buffer);
    EXPECT_EQ(st.ok() ? "content " + std::string(buffer.view()) : "error " + st.error().text(), want);
  }
  // The room is the size plus one byte, 300000 + 1 = 300001, the extra byte being for the read
  // that finds the end. Equality also shows that the smaller files did not shrink the buffer and
  // that the second large read did not enlarge it.
  EXPECT_EQ(buffer.capacity(), large.size() + 1) << "the room of the largest file, taken once";
}

TEST(ReadFileInto, ByDefaultCopiesWhatReadFileGives) {
  testsupport::MemoryFs fs;
  fs.write("/m/long.hcl", "server \"long\" {}\n");
  fs.write("/m/short.hcl", "x");
  fs.write("/m/empty.hcl", "");
  FileBytes buffer;
  // Short, missing and empty files follow the long one, so bytes left from an earlier read would
  // show. The long one comes again to check the buffer after it held nothing.
  for (const char* name : {"/m/long.hcl", "/m/short.hcl", "/m/none.hcl", "/m/empty.hcl", "/m/long.hcl"}) {
    const std::string path = testsupport::native(name);
    SCOPED_TRACE(path);
    auto want = fs.readFile(path);
    auto st = fs.readFileInto(path, buffer);
    // Must hold before the next line, which picks content or error text for both sides separately.
    ASSERT_EQ(st.ok(), want.ok());
    EXPECT_EQ(st.ok() ? std::string(buffer.view()) : st.error().text(), want.ok() ? *want : want.error().text());
  }
}

TEST(ReadFile, NamedPipeDoesNotWaitForAWriter) {
  TempDir t;
  // A plain blocking open of a pipe for reading waits until some process opens it for writing.
  // Nobody does here, so a regression would appear as a test that hangs, not as a failed check.
  ASSERT_EQ(::mkfifo(t.path("pipe.hcl").c_str(), 0600), 0);
  auto r = osFileSystem().readFile(t.path("pipe.hcl"));
  ASSERT_TRUE(r.ok()) << r.error().text();
  EXPECT_EQ(*r, "");
}

TEST(ReadFile, RefusesAFileOverTheLimitWithoutReadingIt) {
  TempDir t;
  t.write("huge.hcl", "");
  // Extending an empty file by truncate sets its size to one byte over the limit without writing
  // content, so the refusal can come from the size alone.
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
  // The mode passed is again 0600 while the file now has 0640: the argument applies to a new file,
  // and an existing one keeps its own mode.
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
  // For root the write below would succeed, and the test would have no failure to look at.
  if (::geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
  TempDir t;
  auto& fs = osFileSystem();
  ASSERT_TRUE(fs.writeFileAtomic(t.path("a.hcl"), "old", 0600).ok());
  ::chmod(t.path().c_str(), 0500);
  // With mode 0500 the folder can be read but takes no new entry, so the temporary file cannot be
  // made. The mode is restored right after, before a check can leave the test, so that the folder
  // can be emptied again.
  auto st = fs.writeFileAtomic(t.path("a.hcl"), "new", 0600);
  ::chmod(t.path().c_str(), 0700);
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(*fs.readFile(t.path("a.hcl")), "old");
  EXPECT_EQ(fs.readDir(t.path())->size(), 1u);
}

// The entries of a folder, "name" or "name -> link text", one a line.
std::string listing(const std::string& dir) {
  // A failed listing returns the error's text in place of the entries, so the comparison in the
  // calling test shows the cause. The expected texts rely on readDir giving entries sorted by
  // name.
  std::string out;
  auto entries = osFileSystem().readDir(dir);
  if (!entries) return entries.error().text();
  for (const auto& e : *entries) {
    out += e.name;
    if (e.isSymlink) {
      // With an error code the call does not throw; a link that cannot be read gives an empty
      // target.
      std::error_code ec;
      out += " -> " + stdfs::read_symlink(dir + "/" + e.name, ec).string();
    }
    out += "\n";
  }
  return out;
}

std::string contentOf(const std::string& path) {
  auto r = osFileSystem().readFile(path);
  // As in listing, an error becomes the returned text and shows up in the failed comparison.
  return r ? *r : r.error().text();
}

TEST(WriteFileAtomic, WritesThroughSymbolicLinksAndKeepsThem) {
  struct Case {
    const char* name;
    // Returns void because the ASSERT macros inside the setups can be used only in functions that
    // return nothing.
    std::function<void(const TempDir&)> setup;
    std::string top;   // the folder holding the link, afterwards
    std::string real;  // the folder "real", afterwards
  };
  const Case cases[] = {
      {"relative link",
       [](const TempDir& t) {
         t.write("real/a.hcl", "old");
         ASSERT_EQ(::symlink("real/a.hcl", t.path("out.hcl").c_str()), 0);
       },
       "out.hcl -> real/a.hcl\nreal\n", "a.hcl\n"},
      {"absolute link to a link",
       [](const TempDir& t) {
         t.write("real/a.hcl", "old");
         ASSERT_EQ(::symlink(t.path("real/a.hcl").c_str(), t.path("real/b.hcl").c_str()), 0);
         // The write has to pass two links, a relative one and then an absolute one, before it
         // reaches a.hcl. Stopping after the first would replace b.hcl with a plain file, which
         // the listing of "real" would show.
         ASSERT_EQ(::symlink("real/b.hcl", t.path("out.hcl").c_str()), 0);
       },
       "out.hcl -> real/b.hcl\nreal\n", "a.hcl\nb.hcl -> " + std::string("TMP") + "/real/a.hcl\n"},
      {"dangling link: its target is created",
       [](const TempDir& t) {
         ASSERT_TRUE(osFileSystem().mkdirAll(t.path("real"), 0700).ok());
         ASSERT_EQ(::symlink("real/a.hcl", t.path("out.hcl").c_str()), 0);
       },
       "out.hcl -> real/a.hcl\nreal\n", "a.hcl\n"},
  };
  for (const auto& c : cases) {
    TempDir t;
    c.setup(t);
    ASSERT_TRUE(osFileSystem().writeFileAtomic(t.path("out.hcl"), "new", 0600).ok()) << c.name;
    EXPECT_EQ(contentOf(t.path("real/a.hcl")), "new") << c.name;
    EXPECT_EQ(listing(t.path()), c.top) << c.name;
    std::string real = c.real;
    // The absolute link's text contains the temporary folder, which does not exist yet when the
    // cases are built. "TMP" holds its place until here.
    if (auto at = real.find("TMP"); at != std::string::npos) real.replace(at, 3, t.path());
    EXPECT_EQ(listing(t.path("real")), real) << c.name;
  }
}

TEST(WriteFileAtomic, LinkLoopIsRefused) {
  TempDir t;
  ASSERT_EQ(::symlink("b", t.path("a").c_str()), 0);
  ASSERT_EQ(::symlink("a", t.path("b").c_str()), 0);
  auto st = osFileSystem().writeFileAtomic(t.path("a"), "x", 0600);
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error().text(), "open " + t.path("a") + ": too many levels of symbolic links");
  // Both links are still there: the refused write replaced neither of them.
  EXPECT_EQ(listing(t.path()), "a -> b\nb -> a\n");
}

// Runs `fn` in a child process as the user and group `id` (only when this
// process is root; otherwise as itself) and returns its text.
std::string runAs(uid_t id, const std::function<std::string()>& fn) {
  int fds[2];
  if (::pipe(fds) != 0) return "pipe failed";
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    std::string out;
    // The order matters: groups can be changed only while the process is still root, so the user
    // is switched last. Supplementary groups are dropped first, or root's own could still grant
    // access.
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(id) != 0 || ::setuid(id) != 0)) {
      out = "cannot switch user";
    } else {
      out = fn();
    }
    // _exit follows so that the child does not run the parent's exit handlers or destroy its
    // objects a second time, such as the temporary folder still in use.
    ssize_t n = ::write(fds[1], out.data(), out.size());
    ::_exit(n == static_cast<ssize_t>(out.size()) ? 0 : 1);
  }
  ::close(fds[1]);
  std::string out;
  char buf[512];
  // Ends when the write end is closed everywhere. The parent has closed its own copy for that
  // reason; the child's goes when it exits.
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return out;
}

constexpr uid_t kOther = 65534;  // the unprivileged "nobody" of most systems

// A file its user may not write stays as it is: the rename would need only
// the folder's permission, but a truncating write would have been refused.
TEST(WriteFileAtomic, ReadOnlyFileIsRefusedLikeATruncatingWrite) {
  TempDir t;
  t.write("ro.hcl", "old");
  t.write("rw.hcl", "old");
  ::chmod(t.path("ro.hcl").c_str(), 0444);
  // The refusal through this link must name link.hcl, the path the caller gave, and not the target
  // ro.hcl.
  ASSERT_EQ(::symlink("ro.hcl", t.path("link.hcl").c_str()), 0);
  if (::geteuid() == 0) {
    // As root every file is writable: the folder and files go to another
    // user, who then runs the write.
    for (const char* rel : {"", "ro.hcl", "rw.hcl"}) ASSERT_EQ(::chown(t.path(rel).c_str(), kOther, kOther), 0);
  }
  const std::string got = runAs(kOther, [&] {
    auto& fs = osFileSystem();
    auto text = [](const base::Status& st) { return st.ok() ? std::string("ok") : st.error().text(); };
    // Three refusals are expected, then three successes: checkWritable accepts rw.hcl and also
    // none.hcl, as a missing file can still be created, and the last write goes through.
    return text(fs.writeFileAtomic(t.path("ro.hcl"), "new", 0600)) + "\n" +
           text(fs.writeFileAtomic(t.path("link.hcl"), "new", 0600)) + "\n" + text(fs.checkWritable(t.path("ro.hcl"))) +
           "\n" + text(fs.checkWritable(t.path("rw.hcl"))) + "\n" + text(fs.checkWritable(t.path("none.hcl"))) + "\n" +
           text(fs.writeFileAtomic(t.path("rw.hcl"), "new", 0600)) + "\n";
  });
  EXPECT_EQ(got, "open " + t.path("ro.hcl") + ": permission denied\n" + "open " + t.path("link.hcl") +
                     ": permission denied\n" + "open " + t.path("ro.hcl") + ": permission denied\nok\nok\nok\n");
  EXPECT_EQ(contentOf(t.path("ro.hcl")), "old");
  EXPECT_EQ(contentOf(t.path("rw.hcl")), "new");
  // Shows that asking about none.hcl did not create it, and that the refused writes left no
  // temporary file.
  EXPECT_EQ(listing(t.path()), "link.hcl -> ro.hcl\nro.hcl\nrw.hcl\n");
}

TEST(WriteFileAtomic, ReplacedFileKeepsOwnerGroupAndMode) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  TempDir t;
  t.write("a.hcl", "old");
  ASSERT_EQ(::chown(t.path("a.hcl").c_str(), kOther, kOther), 0);
  ASSERT_EQ(::chmod(t.path("a.hcl").c_str(), 0640), 0);
  // The writer is root and passes 0600, so a new file put in place as it is would belong to root
  // with that mode. The checks below therefore prove that owner, group and mode were carried over.
  ASSERT_TRUE(osFileSystem().writeFileAtomic(t.path("a.hcl"), "new", 0600).ok());
  struct stat st {};
  ASSERT_EQ(::stat(t.path("a.hcl").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kOther);
  EXPECT_EQ(st.st_gid, kOther);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(contentOf(t.path("a.hcl")), "new");
}

// A user who may write a file of another owner through its group cannot
// give the new file that owner: the write is refused, the old file kept.
TEST(WriteFileAtomic, OwnerThatCannotBeKeptIsAnError) {
  if (::geteuid() != 0) GTEST_SKIP() << "a file of another owner in a folder of this user needs root";
  TempDir t;
  t.write("a.hcl", "old");
  // Owning the folder lets the other user create and rename files in it, and the group's write bit
  // in 0664 lets it write a.hcl. What remains to fail is handing the new file to user 0, which
  // takes privilege.
  ASSERT_EQ(::chown(t.path().c_str(), kOther, kOther), 0);
  ASSERT_EQ(::chown(t.path("a.hcl").c_str(), 0, kOther), 0);
  ASSERT_EQ(::chmod(t.path("a.hcl").c_str(), 0664), 0);
  const std::string got = runAs(kOther, [&] {
    auto st = osFileSystem().writeFileAtomic(t.path("a.hcl"), "new", 0600);
    return st.ok() ? std::string("ok") : st.error().text();
  });
  EXPECT_EQ(got, "chown " + t.path("a.hcl") + ": operation not permitted");
  EXPECT_EQ(contentOf(t.path("a.hcl")), "old");
  // The failure comes after the new file was made, so this also checks that it was removed.
  EXPECT_EQ(listing(t.path()), "a.hcl\n");
}

TEST(LookUp, DanglingLinkCountsAsMissing) {
  TempDir t;
  t.write("a.txt", "");
  ASSERT_EQ(::symlink("a.txt", t.path("good").c_str()), 0);
  ASSERT_EQ(::symlink("none", t.path("dangling").c_str()), 0);
  auto& fs = osFileSystem();
  auto good = lookUp(fs, t.path("good"));
  ASSERT_TRUE(good.ok());
  // The result describes the link itself, although its target was checked too.
  EXPECT_TRUE(good->isSymlink);
  auto dangling = lookUp(fs, t.path("dangling"));
  ASSERT_FALSE(dangling.ok());
  EXPECT_TRUE(dangling.error().notFound());
  // "stat" here against "lstat" below tells the two cases apart: the link exists but its target
  // does not, or there is no entry at all. Both count as not found.
  EXPECT_EQ(dangling.error().text(), "stat " + t.path("dangling") + ": no such file or directory");
  auto missing = lookUp(fs, t.path("none"));
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().text(), "lstat " + t.path("none") + ": no such file or directory");
}

TEST(MkdirAll, CreatesParentsAndAcceptsExisting) {
  TempDir t;
  auto& fs = osFileSystem();
  ASSERT_TRUE(fs.mkdirAll(t.path("x/y/z"), 0700).ok());
  ASSERT_TRUE(fs.mkdirAll(t.path("x/y/z"), 0700).ok());
  EXPECT_TRUE(fs.lstat(t.path("x/y/z"))->isDir);
  t.write("f", "");
  // An existing entry is accepted only if it is a folder; a plain file in its place is an error.
  EXPECT_FALSE(fs.mkdirAll(t.path("f"), 0700).ok());
}

TEST(ExecutablePath, PointsAtThisTest) {
  auto p = executablePath();
  ASSERT_TRUE(p.ok());
  // Tied to the name of the test program: renaming the binary means changing this text.
  EXPECT_EQ(baseName(*p), "platform_test");
}

}  // namespace
}  // namespace platform
