// Runs the real hclfmt copied into a fresh folder beside its fixtures and
// compares its whole output, status and the files it leaves.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "testsupport/testsupport.h"

namespace {

// Already canonical: the names are padded so that the equals signs line up, which is why no mode
// may list or rewrite it.
const std::string kGood = "a  = 1\nbb = 2\n";
const std::string kLoose = "a=1\nbb = [1,2]\n";
const std::string kLooseFixed = "a  = 1\nbb = [1, 2]\n";
// Only the middle line differs from its fixed form, by indent and blanks around the equals sign;
// each line must keep its \r\n.
const std::string kCrlf = "b {\r\nc=1 # note\r\n}\r\n";
const std::string kCrlfFixed = "b {\r\n  c = 1 # note\r\n}\r\n";
const std::string kBad = "x = [1,\n";
const std::string kBadReport =
    "s/bad.hcl:2,1-1: Missing expression; Expected the start of an expression, but found the end of the file.\n";
const std::string kLooseDiff =
    "--- a/s/loose.hcl\n+++ b/s/loose.hcl\n@@ -1,2 +1,2 @@\n-a=1\n-bb = [1,2]\n+a  = 1\n+bb = [1, 2]\n";

// Each test gets its own temporary folder holding its own copy of the program, so files written by
// one test cannot reach another.
class HclfmtE2E : public ::testing::Test {
 protected:
  void SetUp() override { dir.copyFile(HCLFMT_PATH, "hclfmt"); }

  // The folder is also the working directory, so a relative argument such as "s" is found there
  // and comes back relative in the output.
  testsupport::Exit run(const std::vector<std::string>& args) {
    return testsupport::runProgram(dir.path("hclfmt"), args, dir.path());
  }

  // lstat describes a link itself instead of its target. The mask drops the file type and keeps
  // the permission bits with setuid, setgid and sticky.
  uint32_t mode(const std::string& rel) {
    struct stat st {};
    EXPECT_EQ(::lstat(dir.path(rel).c_str(), &st), 0);
    return st.st_mode & 07777;
  }

  testsupport::TempDir dir;
};

struct ModeCase {
  const char* name;
  std::vector<std::string> args;
  int status;
  std::string out;
  std::string looseAfter;  // s/loose.hcl afterwards
};

// A folder of one canonical file, one to fix (and a file that is not .hcl).
TEST_F(HclfmtE2E, Modes) {
  // Order within the output matters: -check names a file before its diff, while -w names it after
  // the diff, once the write has succeeded.
  const std::vector<ModeCase> cases = {
      {"default prints one file formatted", {"s/loose.hcl"}, 0, kLooseFixed, kLoose},
      {"default prints a canonical file as it is", {"s/good.hcl"}, 0, kGood, kLoose},
      {"-check lists what would change", {"-check", "s"}, 1, "s/loose.hcl\n", kLoose},
      {"-check on canonical files is silent", {"-check", "s/good.hcl"}, 0, "", kLoose},
      {"-diff shows the change", {"-diff", "s"}, 0, kLooseDiff, kLoose},
      {"-check -diff lists and shows", {"-check", "-diff", "s"}, 1, "s/loose.hcl\n" + kLooseDiff, kLoose},
      {"-w rewrites and names the file", {"-w", "s"}, 0, "s/loose.hcl\n", kLooseFixed},
      {"-w -diff shows what it rewrote", {"-w", "-diff", "s"}, 0, kLooseDiff + "s/loose.hcl\n", kLooseFixed},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Written again for each case, because the -w rows leave loose.hcl changed.
    dir.write("s/good.hcl", kGood);
    dir.write("s/loose.hcl", kLoose);
    // Holds text that would be reformatted, so a walk that took in other extensions would show up
    // in the output or in the file.
    dir.write("s/notes.txt", kLoose);
    testsupport::Exit e = run(c.args);
    ASSERT_TRUE(e.exited);
    EXPECT_EQ(e.status, c.status);
    EXPECT_EQ(e.out, c.out);
    EXPECT_EQ(e.err, "");
    EXPECT_EQ(dir.read("s/loose.hcl"), c.looseAfter);
    EXPECT_EQ(dir.read("s/good.hcl"), kGood);
    EXPECT_EQ(dir.read("s/notes.txt"), kLoose);
  }
}

TEST_F(HclfmtE2E, StandardInputToStandardOutput) {
  dir.write("in.hcl", kCrlf);
  // The shell supplies the redirection, and exec replaces it with hclfmt, so the status seen is
  // the program's own.
  testsupport::Exit e = testsupport::runProgram("/bin/sh", {"-c", "exec ./hclfmt < in.hcl"}, dir.path());
  ASSERT_TRUE(e.exited);
  EXPECT_EQ(e.status, 0);
  EXPECT_EQ(e.out, kCrlfFixed);
  e = testsupport::runProgram("/bin/sh", {"-c", "exec ./hclfmt -check < in.hcl"}, dir.path());
  EXPECT_EQ(e.status, 1);
  EXPECT_EQ(e.out, "<stdin>\n");
}

TEST_F(HclfmtE2E, CrlfFileKeepsItsLineEndings) {
  dir.write("s/crlf.hcl", kCrlf);
  testsupport::Exit e = run({"-w", "s/crlf.hcl"});
  EXPECT_EQ(e.status, 0);
  EXPECT_EQ(e.out, "s/crlf.hcl\n");
  EXPECT_EQ(dir.read("s/crlf.hcl"), kCrlfFixed);
}

// Files in the linter's walk order: names ascending, a folder's content
// where the folder's name falls.
TEST_F(HclfmtE2E, WalkOrder) {
  // Created out of order, so that creation order cannot pass for sorted order.
  for (const char* f : {"s/b.hcl", "s/a.hcl", "s/a/z.hcl", "s/a/b/y.hcl", "s/0.hcl"}) dir.write(f, kLoose);
  testsupport::Exit e = run({"-check", "s"});
  EXPECT_EQ(e.status, 1);
  // The folder "a" sorts before "a.hcl", so everything below it comes first, and inside it the
  // folder "b" comes before "z.hcl".
  EXPECT_EQ(e.out, "s/0.hcl\ns/a/b/y.hcl\ns/a/z.hcl\ns/a.hcl\ns/b.hcl\n");
}

TEST_F(HclfmtE2E, SyntaxErrorAmongGoodFiles) {
  dir.write("s/a.hcl", kLoose);
  dir.write("s/bad.hcl", kBad);
  dir.write("s/c.hcl", kLoose);
  testsupport::Exit e = run({"-w", "s"});
  EXPECT_EQ(e.status, 2);
  // The file after the bad one is still rewritten: an error does not stop the walk.
  EXPECT_EQ(e.out, "s/a.hcl\ns/c.hcl\n");
  EXPECT_EQ(e.err, kBadReport);
  EXPECT_EQ(dir.read("s/bad.hcl"), kBad);
  EXPECT_EQ(dir.read("s/a.hcl"), kLooseFixed);
  EXPECT_EQ(dir.read("s/c.hcl"), kLooseFixed);
  // -check reports the error the same way, and status 2 outranks 1.
  dir.write("s/a.hcl", kLoose);
  // Only a.hcl was made loose again; c.hcl keeps its fix from the first run and so is not listed.
  e = run({"-check", "s"});
  EXPECT_EQ(e.status, 2);
  EXPECT_EQ(e.out, "s/a.hcl\n");
  EXPECT_EQ(e.err, kBadReport);
}

TEST_F(HclfmtE2E, RewriteKeepsModeAndLinks) {
  dir.write("s/real.hcl", kLoose);
  // 0640 differs from the 0644 that run.cc passes to the write, so the check below shows that an
  // existing file's mode wins.
  ASSERT_EQ(::chmod(dir.path("s/real.hcl").c_str(), 0640), 0);
  ASSERT_EQ(::symlink("real.hcl", dir.path("s/link.hcl").c_str()), 0);
  testsupport::Exit e = run({"-w", "s/link.hcl"});
  EXPECT_EQ(e.status, 0);
  EXPECT_EQ(e.out, "s/link.hcl\n");
  EXPECT_EQ(dir.read("s/real.hcl"), kLooseFixed);
  EXPECT_EQ(mode("s/real.hcl"), 0640u);
  struct stat st {};
  ASSERT_EQ(::lstat(dir.path("s/link.hcl").c_str(), &st), 0);
  // A rewrite that renamed its new file over the link would leave a regular file here and real.hcl
  // unchanged.
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST_F(HclfmtE2E, ReadOnlyFileWithW) {
  dir.write("s/ro.hcl", kLoose);
  dir.write("s/rw.hcl", kLoose);
  ASSERT_EQ(::chmod(dir.path("s/ro.hcl").c_str(), 0444), 0);
  testsupport::Exit e = run({"-w", "s"});
  // Permission bits do not hold back the superuser, so the expected result depends on who runs the
  // test.
  if (::geteuid() == 0) {
    // The superuser may write any file: it is rewritten and stays read-only.
    EXPECT_EQ(e.status, 0);
    EXPECT_EQ(e.out, "s/ro.hcl\ns/rw.hcl\n");
    EXPECT_EQ(dir.read("s/ro.hcl"), kLooseFixed);
  } else {
    EXPECT_EQ(e.status, 2);
    EXPECT_EQ(e.out, "s/rw.hcl\n");
    EXPECT_EQ(e.err, "writefile: os.writefile: open " + dir.path("s/ro.hcl") + ": permission denied\n");
    EXPECT_EQ(dir.read("s/ro.hcl"), kLoose);
  }
  EXPECT_EQ(mode("s/ro.hcl"), 0444u);
  EXPECT_EQ(dir.read("s/rw.hcl"), kLooseFixed);
}

TEST_F(HclfmtE2E, ServerFileBackslashesStayAsTheyAre) {
  const std::string in = "server \"SQL01\\PROD\" {\nkey=\"SQL01\\PROD\"\n}\n";
  dir.write("s/servers.hcl", in);
  testsupport::Exit e = run({"s/servers.hcl"});
  EXPECT_EQ(e.status, 0);
  EXPECT_EQ(e.out, "server \"SQL01\\PROD\" {\n  key = \"SQL01\\PROD\"\n}\n");
}

struct FailCase {
  const char* name;
  std::vector<std::string> args;
  std::string errStart;
};

// -version prints the name and version alone and touches no file.
TEST_F(HclfmtE2E, Version) {
  // The last row shows that -version wins over -w and a path: the loose file must stay as it is.
  const std::vector<std::vector<std::string>> cases = {{"-version"}, {"--version"}, {"-w", "-version", "s"}};
  for (const auto& args : cases) {
    dir.write("s/loose.hcl", kLoose);
    testsupport::Exit e = run(args);
    EXPECT_TRUE(e.exited);
    EXPECT_EQ(e.status, 0);
    // The text after the name comes from the version file, so a new version needs no change here.
    EXPECT_EQ(e.out, "hclfmt " + testsupport::readFile(TW_VERSION_FILE));
    EXPECT_EQ(e.err, "");
    EXPECT_EQ(dir.read("s/loose.hcl"), kLoose);
  }
}

TEST_F(HclfmtE2E, UsageErrorsAndUnreadablePaths) {
  dir.write("s/a.hcl", kLoose);
  const std::vector<FailCase> cases = {
      {"unknown option", {"-x", "s"}, "flag provided but not defined: -x\nUsage of "},
      {"-w without a path", {"-w"}, "-w needs a path to rewrite\nUsage of "},
      {"-w with -check", {"-w", "-check", "s"}, "-w and -check do not go together\nUsage of "},
      {"missing path", {"nope.hcl"}, "path: stat nope.hcl: no such file or directory\n"},
  };
  for (const FailCase& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::Exit e = run(c.args);
    EXPECT_EQ(e.status, 2);
    EXPECT_EQ(e.out, "");
    // Only the start is compared, because the usage text follows. substr stops at the end of a
    // shorter text, which then fails the comparison instead of throwing.
    EXPECT_EQ(e.err.substr(0, c.errStart.size()), c.errStart);
    EXPECT_EQ(dir.read("s/a.hcl"), kLoose);
  }
  // The other paths are still handled.
  testsupport::Exit e = run({"-check", "nope.hcl", "s"});
  // The missing path sets status 2, and the file that -check finds afterwards must not lower it to
  // 1.
  EXPECT_EQ(e.status, 2);
  EXPECT_EQ(e.out, "s/a.hcl\n");
}

}  // namespace
