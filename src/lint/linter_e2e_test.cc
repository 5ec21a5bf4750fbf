// Runs the real linter copied beside a servers fixture and compares its
// whole console output (escape sequences included, clock masked).
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "testsupport/testsupport.h"

namespace {

using testsupport::maskClock;

const std::string kInfo = "\x1b[36mINFO\x1b[0m[TT:TT:TT] ";
const std::string kError = "\x1b[31mERRO\x1b[0m[TT:TT:TT] ";
const std::string kTrace = "\x1b[37mTRAC\x1b[0m[TT:TT:TT] ";
const std::string kFatal = "\x1b[31mFATA\x1b[0m[TT:TT:TT] ";

// The line as the console log writes it: padded to 44 code points, one blank.
std::string line(const std::string& tag, const std::string& msg) {
  std::string padded = msg;
  if (padded.size() < 44) padded.append(44 - padded.size(), ' ');
  return tag + padded + " \n";
}

// Starts linter in `dir`, waits for the first counts line, ends it, and
// keeps the output up to that line: the start-up line and the first pass.
testsupport::Exit firstPass(const testsupport::TempDir& dir, const std::vector<std::string>& args) {
  testsupport::Child c(dir.path("linter"), args, dir.path());
  c.waitForOutput("(files: ", std::chrono::seconds(30));
  c.signal(SIGTERM);
  testsupport::Exit e = c.wait(std::chrono::seconds(30));
  size_t counts = e.out.find("(files: ");
  if (counts != std::string::npos) e.out.resize(e.out.find('\n', counts) + 1);
  return e;
}

class LinterE2E : public ::testing::Test {
 protected:
  void SetUp() override { dir.copyFile(LINTER_PATH, "linter"); }
  testsupport::TempDir dir;
};

TEST_F(LinterE2E, FindingsAndCounts) {
  dir.write("servers/a.hcl",
            "server \"SQL01\\PROD\" {}\nserver \"two\" {}\nag_name {\n  domain = \"corp\"\n  name = \"ag1\"\n"
            "  display_name = \"AG\"\n}\n");
  dir.write("servers/b/c.hcl", "server \"sql01\\\\prod\" {}\nserver \"a b\" {}\n");
  auto e = firstPass(dir, {"-trace", "-watch", "5s", "-tick=90s"});
  EXPECT_EQ(maskClock(e.out),
            line(kInfo, "linter: path: 'servers', poll: 5s  tick: 1m30s (TRACE)") +
                line(kTrace, "c2: read: " + dir.path("servers/a.hcl")) +
                line(kTrace, "c2: read: " + dir.path("servers/b/c.hcl")) +
                line(kError, "duplicate key: 'sql01-prod'") + line(kError, "invalid key: 'a b'") +
                line(kInfo, "instances: 2  ag: 1  (files: 2)"));
  EXPECT_EQ(e.err, "");
}

TEST_F(LinterE2E, AFileThatCannotBeDecodedEmptiesThePass) {
  dir.write("servers/a.hcl", "server \"a\" {}\n");
  dir.write("servers/b.hcl", "ag_name {}\n");
  auto e = firstPass(dir, {});
  EXPECT_EQ(maskClock(e.out),
            line(kInfo, "linter: path: 'servers', poll: 1s  tick: 1m0s") +
                line(kError, dir.path("servers/b.hcl") +
                                 ":1,9-9: Missing required argument; The argument \"display_name\" is required, "
                                 "but no definition was found., and 2 other diagnostic(s)") +
                line(kInfo, "instances: 0  ag: 0  (files: 0)"));
}

TEST_F(LinterE2E, TheServersFolderBesideTheExecutableIsRead) {
  // Started from another folder, with another watch path: still the servers
  // folder beside the executable is linted.
  dir.write("servers/a.hcl", "server \"a\" {}\n");
  dir.write("elsewhere/servers/x.hcl", "server \"x\" {}\nserver \"y\" {}\n");
  testsupport::Child c(dir.path("linter"), {"-path=C:\\cfg"}, dir.path("elsewhere"));
  c.waitForOutput("(files: ", std::chrono::seconds(30));
  c.signal(SIGTERM);
  auto e = c.wait(std::chrono::seconds(30));
  EXPECT_NE(maskClock(e.out).find(line(kInfo, "linter: path: 'C:\\cfg', poll: 1s  tick: 1m0s")), std::string::npos)
      << e.out;
  EXPECT_NE(e.out.find("instances: 1  ag: 0  (files: 1)"), std::string::npos) << e.out;
}

TEST_F(LinterE2E, BadOptions) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string firstErrLine;
  };
  const Case cases[] = {
      {{"-tick=abc"}, 2, "invalid value \"abc\" for flag -tick: parse error"},
      {{"-verbose"}, 2, "flag provided but not defined: -verbose"},
      {{"-h"}, 0, "Usage of " + dir.path("linter") + ":"},
  };
  for (const auto& c : cases) {
    auto e = testsupport::runProgram(dir.path("linter"), c.args, dir.path(), std::chrono::seconds(30));
    EXPECT_EQ(e.status, c.status);
    EXPECT_EQ(e.err.substr(0, e.err.find('\n')), c.firstErrLine);
    EXPECT_EQ(e.out, "");
  }
}

// One run with -once: the exit status says whether anything was found; a
// folder that is missing or is no folder is a fatal line and status 2.
TEST_F(LinterE2E, OnceEndsWithAStatus) {
  dir.write("clean/a.hcl", "server \"a\" {}\n");
  dir.write("servers/a.hcl", "server \"a\" {}\nserver \"A\" {}\n");
  dir.write("folder-as-file/x.hcl/a.hcl", "server \"a\" {}\n");
  dir.write("caf\xE9/a.hcl", "server \"a\" {}\nserver \"A\" {}\n");
  const std::string kDuplicate =
      R"({"file":"servers/a.hcl","line":2,"column":8,"endLine":2,"endColumn":11,"severity":"error",)"
      R"("rule":"duplicate-key","message":"duplicate key: 'a'","related":[)"
      R"({"file":"servers/a.hcl","line":1,"column":8,"message":"first defined here"}]})";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
  };
  const Case cases[] = {
      {{"-once", "-path=clean"}, 0, line(kInfo, "instances: 1  ag: 0  (files: 1)"), ""},
      {{"-once"}, 1, line(kError, "duplicate key: 'a'") + line(kInfo, "instances: 1  ag: 0  (files: 1)"), ""},
      {{"-once", "-format=json", "-path", "./clean/"}, 0,
       R"({"counts":{"instances":1,"ag":0,"files":1},"files":["clean/a.hcl"],"findings":[]})"
       "\n",
       ""},
      {{"-once", "-format=json"}, 1,
       R"({"counts":{"instances":1,"ag":0,"files":1},"files":["servers/a.hcl"],"findings":[)" + kDuplicate +
           "]}\n",
       ""},
      {{"-once", "-format=github", "-path=clean"}, 0, "::notice title=counts::instances: 1  ag: 0  (files: 1)\n",
       ""},
      {{"-once", "-path=nosuch"}, 2, line(kFatal, "path: lstat nosuch: no such file or directory"), ""},
      {{"-once", "-format=sarif", "-path=nosuch"}, 2, "", line(kFatal, "path: lstat nosuch: no such file or directory")},
      {{"-once", "-format=json", "-path=servers/a.hcl"}, 2, "", line(kFatal, "path: 'servers/a.hcl' is not a folder")},
      {{"-once", "-format=json", "-path=folder-as-file"}, 1,
       R"({"counts":{"instances":0,"ag":0,"files":0},"files":["folder-as-file/x.hcl","folder-as-file/x.hcl/a.hcl"],)"
       R"("findings":[{"file":"folder-as-file/x.hcl","line":null,"column":null,"endLine":null,"endColumn":null,)"
       R"("severity":"error","rule":"read","message":"readfile: os.readfile: read folder-as-file/x.hcl: is a directory",)"
       R"("related":[]}]})"
       "\n",
       ""},
      {{"-once", "-format=json", "-path=caf\xE9"}, 1,
       R"({"counts":{"instances":1,"ag":0,"files":1},"files":["caf�/a.hcl"],"findings":[)"
       R"({"file":"caf�/a.hcl","line":2,"column":8,"endLine":2,"endColumn":11,"severity":"error",)"
       R"("rule":"duplicate-key","message":"duplicate key: 'a'","related":[)"
       R"({"file":"caf�/a.hcl","line":1,"column":8,"message":"first defined here"}]}]})"
       "\n",
       ""},
      {{"-once", "-format=xml"}, 2, "", "invalid value \"xml\" for flag -format: parse error"},
  };
  for (const auto& c : cases) {
    auto e = testsupport::runProgram(dir.path("linter"), c.args, dir.path(), std::chrono::seconds(30));
    std::string what = c.args.back();
    EXPECT_TRUE(e.exited) << what;
    EXPECT_EQ(e.status, c.status) << what;
    EXPECT_EQ(maskClock(e.out), c.out) << what;
    EXPECT_EQ(maskClock(e.err).substr(0, c.err.size()), c.err) << what;
    if (c.err.empty()) {
      EXPECT_EQ(e.err, "") << what;
    }
  }
}

// Watching with -format=json: one document per pass, one line each, and
// nothing else on standard output.
TEST_F(LinterE2E, WatchModeWritesOneJsonLinePerPass) {
  dir.write("servers/a.hcl", "server \"a\" {}\n");
  testsupport::Child c(dir.path("linter"), {"-format=json", "-watch=50ms", "-trace"}, dir.path());
  ASSERT_TRUE(c.waitForOutput("\n", std::chrono::seconds(30)));
  // The folder's first scan is done once the trace lists what it watches.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (c.err().find("watching: ") == std::string::npos && std::chrono::steady_clock::now() < until)
    c.waitForOutput("\x01", std::chrono::milliseconds(50));
  // Written beside the folder and renamed in, so a poll never sees half of it.
  dir.write("b.part", "server \"A\" {}\n");
  std::filesystem::rename(dir.path("b.part"), dir.path("servers/b.hcl"));
  c.waitForOutput("duplicate key", std::chrono::seconds(30));
  c.waitForOutput("]}]}\n", std::chrono::seconds(30));
  c.signal(SIGTERM);
  auto e = c.wait(std::chrono::seconds(30));
  EXPECT_EQ(e.out,
            R"({"counts":{"instances":1,"ag":0,"files":1},"files":["servers/a.hcl"],"findings":[]})"
            "\n"
            R"({"counts":{"instances":1,"ag":0,"files":2},"files":["servers/a.hcl","servers/b.hcl"],"findings":[)"
            R"({"file":"servers/b.hcl","line":1,"column":8,"endLine":1,"endColumn":11,"severity":"error",)"
            R"("rule":"duplicate-key","message":"duplicate key: 'a'","related":[)"
            R"({"file":"servers/a.hcl","line":1,"column":8,"message":"first defined here"}]}]})"
            "\n");
  // The log, asked for with -trace, went to standard error.
  std::string err = maskClock(e.err);
  EXPECT_EQ(err.substr(0, err.find('\n') + 1),
            line(kInfo, "linter: path: 'servers', poll: 50ms  tick: 1m0s (TRACE)"));
  EXPECT_NE(err.find(line(kTrace, "c2: read: " + dir.path("servers/b.hcl"))), std::string::npos) << err;
}

}  // namespace
