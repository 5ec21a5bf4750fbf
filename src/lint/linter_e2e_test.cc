// Runs the real linter copied beside a servers fixture and compares its
// whole console output (escape sequences included, clock masked).
#include <gtest/gtest.h>
#include <signal.h>

#include "testsupport/testsupport.h"

namespace {

using testsupport::maskClock;

const std::string kInfo = "\x1b[36mINFO\x1b[0m[TT:TT:TT] ";
const std::string kError = "\x1b[31mERRO\x1b[0m[TT:TT:TT] ";
const std::string kTrace = "\x1b[37mTRAC\x1b[0m[TT:TT:TT] ";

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

}  // namespace
