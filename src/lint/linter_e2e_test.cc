// Runs the real linter copied beside a servers fixture and compares its
// whole console output (escape sequences included, clock masked).
#include <gtest/gtest.h>
#include <signal.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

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
  EXPECT_EQ(maskClock(e.out), line(kInfo, "linter: path: 'servers', poll: 5s  tick: 1m30s (TRACE)") +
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
      // A folder given without -path is not quietly replaced by ./servers.
      {{"-once", "-format=json", "other/servers"}, 2, "not an option: \"other/servers\""},
      {{"-once", "other/servers"}, 2, "not an option: \"other/servers\""},
      {{"-format=sarif", "x"}, 2, "not an option: \"x\""},
  };
  for (const auto& c : cases) {
    auto e = testsupport::runProgram(dir.path("linter"), c.args, dir.path(), std::chrono::seconds(30));
    EXPECT_EQ(e.status, c.status);
    EXPECT_EQ(e.err.substr(0, e.err.find('\n')), c.firstErrLine);
    EXPECT_EQ(e.out, "");
  }
}

// -version prints the name and version alone, whatever else is asked for.
TEST_F(LinterE2E, Version) {
  const std::vector<std::vector<std::string>> cases = {
      {"-version"}, {"--version"}, {"-version=true"}, {"-once", "-version"}, {"-lsp", "-version"}};
  for (const auto& args : cases) {
    auto e = testsupport::runProgram(dir.path("linter"), args, dir.path(), std::chrono::seconds(30));
    EXPECT_TRUE(e.exited) << args.front();
    EXPECT_EQ(e.status, 0) << args.front();
    EXPECT_EQ(e.out, "linter " + testsupport::readFile(TW_VERSION_FILE));
    EXPECT_EQ(e.err, "");
  }
}

// One run with -once: the exit status says whether anything was found; a
// folder that is missing or is no folder is a fatal line and status 2.
TEST_F(LinterE2E, OnceEndsWithAStatus) {
  dir.write("clean/a.hcl", "server \"a\" {}\n");
  dir.write("servers/a.hcl", "server \"a\" {}\nserver \"A\" {}\n");
  dir.write("folder-as-file/x.hcl/a.hcl", "server \"a\" {}\n");
  dir.write("caf\xE9/a.hcl", "server \"a\" {}\nserver \"A\" {}\n");
  // The SARIF log of a run that stopped before its pass.
  const std::string kStoppedSarif =
      R"({"$schema":"https://json.schemastore.org/sarif-2.1.0.json","version":"2.1.0","runs":[{"tool":{"driver":)"
      R"({"name":"linter","rules":[{"id":"read","shortDescription":{"text":"A configuration file or folder could )"
      R"(not be read."},"defaultConfiguration":{"level":"error"}},{"id":"decode","shortDescription":{"text":)"
      R"("A configuration file could not be decoded."},"defaultConfiguration":{"level":"error"}},)"
      R"({"id":"invalid-key","shortDescription":{"text":"A server block's key is not a valid key."},)"
      R"("defaultConfiguration":{"level":"error"}},{"id":"duplicate-key","shortDescription":{"text":)"
      R"("A server key is defined more than once."},"defaultConfiguration":{"level":"error"}},)"
      R"({"id":"duplicate-ag-name","shortDescription":{"text":"An availability-group name is defined more )"
      R"(than once."},"defaultConfiguration":{"level":"error"}},{"id":"unlisted-folder","shortDescription":)"
      R"({"text":"A folder below the linted folder could not be listed."},"defaultConfiguration":)"
      R"({"level":"error"}}]}},"invocations":[{"executionSuccessful":false,"toolExecutionNotifications":)"
      R"([{"level":"error","message":{"text":"path: lstat nosuch: no such file or directory"}}]}],)"
      R"("columnKind":"unicodeCodePoints","results":[],"properties":{"instances":0,"ag":0,"files":0}}]})"
      "\n";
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
      {{"-once", "-format=json", "-path", "./clean/"},
       0,
       R"({"counts":{"instances":1,"ag":0,"files":1},"files":["clean/a.hcl"],"findings":[]})"
       "\n",
       ""},
      {{"-once", "-format=json"},
       1,
       R"({"counts":{"instances":1,"ag":0,"files":1},"files":["servers/a.hcl"],"findings":[)" + kDuplicate + "]}\n",
       ""},
      {{"-once", "-format=github", "-path=clean"}, 0, "::notice title=counts::instances: 1  ag: 0  (files: 1)\n", ""},
      {{"-once", "-path=nosuch"}, 2, line(kFatal, "path: lstat nosuch: no such file or directory"), ""},
      {{"-once", "-format=sarif", "-path=nosuch"},
       2,
       kStoppedSarif,
       line(kFatal, "path: lstat nosuch: no such file or directory")},
      {{"-once", "-format=json", "-path=servers/a.hcl"}, 2, "", line(kFatal, "path: 'servers/a.hcl' is not a folder")},
      {{"-once", "-format=json", "-path=folder-as-file"},
       1,
       R"({"counts":{"instances":0,"ag":0,"files":0},"files":["folder-as-file/x.hcl","folder-as-file/x.hcl/a.hcl"],)"
       R"("findings":[{"file":"folder-as-file/x.hcl","line":null,"column":null,"endLine":null,"endColumn":null,)"
       R"("severity":"error","rule":"read","message":"readfile: os.readfile: read folder-as-file/x.hcl: is a directory",)"
       R"("related":[]}]})"
       "\n",
       ""},
      {{"-once", "-format=json", "-path=caf\xE9"},
       1,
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
  EXPECT_EQ(err.substr(0, err.find('\n') + 1), line(kInfo, "linter: path: 'servers', poll: 50ms  tick: 1m0s (TRACE)"));
  EXPECT_NE(err.find(line(kTrace, "c2: read: " + dir.path("servers/b.hcl"))), std::string::npos) << err;
}

// Runs the linter in `dir` through the shell, with its standard output
// sent where `redirect` says.
testsupport::Exit runRedirected(const testsupport::TempDir& dir, const std::string& args, const std::string& redirect) {
  return testsupport::runProgram("/bin/sh", {"-c", "exec ./linter " + args + " " + redirect}, dir.path(),
                                 std::chrono::seconds(30));
}

// A report or log that cannot be written to standard output (a full disk, a
// closed stream) is one line on standard error and status 2, never a pass.
TEST_F(LinterE2E, AFailedWriteOfTheOutputEndsWithStatusTwo) {
  dir.write("servers/a.hcl", "server \"a\" {}\nserver \"A\" {}\n");
  dir.write("clean/a.hcl", "server \"a\" {}\n");
  struct Case {
    std::string args, redirect, err;
  };
  const std::string full = "no space left on device", closed = "bad file descriptor";
  const Case cases[] = {
      {"-once -format=json", ">/dev/full", line(kFatal, "report: write standard output: " + full)},
      {"-once -format=json -path=clean", ">/dev/full", line(kFatal, "report: write standard output: " + full)},
      {"-once -format=sarif", ">/dev/full", line(kFatal, "report: write standard output: " + full)},
      {"-once -format=github", ">&-", line(kFatal, "report: write standard output: " + closed)},
      {"-once -format=json", ">&-", line(kFatal, "report: write standard output: " + closed)},
      {"-once", ">/dev/full", "Failed to write to log, " + full + "\n"},
      {"-once -trace -path=clean", ">&-", "Failed to write to log, " + closed + "\n"},
  };
  for (const auto& c : cases) {
    auto e = runRedirected(dir, c.args, c.redirect);
    EXPECT_TRUE(e.exited) << c.args;
    EXPECT_EQ(e.status, 2) << c.args << " " << c.redirect;
    EXPECT_EQ(maskClock(e.err), c.err) << c.args << " " << c.redirect;
  }
}

// In watch mode a report that cannot be written ends the process as a fatal
// line does.
TEST_F(LinterE2E, WatchModeEndsWhenItsReportCannotBeWritten) {
  dir.write("servers/a.hcl", "server \"a\" {}\n");
  auto e = runRedirected(dir, "-format=json", ">/dev/full");
  EXPECT_TRUE(e.exited);
  EXPECT_EQ(e.status, 1);
  EXPECT_EQ(maskClock(e.err), line(kFatal, "report: write standard output: no space left on device"));
}

// A servers folder that does not exist is a finding of the report, not an
// empty clean one.
TEST_F(LinterE2E, WatchModeReportsAMissingServersFolder) {
  testsupport::Child c(dir.path("linter"), {"-format=json", "-path=."}, dir.path());
  ASSERT_TRUE(c.waitForOutput("\n", std::chrono::seconds(30)));
  c.signal(SIGTERM);
  auto e = c.wait(std::chrono::seconds(30));
  EXPECT_EQ(e.out.substr(0, e.out.find('\n') + 1),
            R"({"counts":{"instances":0,"ag":0,"files":0},"files":[],"findings":[{"file":null,"line":null,)"
            R"("column":null,"endLine":null,"endColumn":null,"severity":"error","rule":"read",)"
            R"("message":"findhclfiles: lstat )" +
                dir.path("servers") +
                R"(: no such file or directory",)"
                R"("related":[]}]})"
                "\n");
}

// -path may name a link to a folder; the links below it are still not
// followed.
TEST_F(LinterE2E, PathMayNameALinkToAFolder) {
  dir.write("real/a.hcl", "server \"a\" {}\nserver \"A\" {}\n");
  dir.write("elsewhere/b.hcl", "server \"b\" {}\n");
  ASSERT_EQ(::symlink(dir.path("real").c_str(), dir.path("link").c_str()), 0);
  ASSERT_EQ(::symlink(dir.path("elsewhere").c_str(), dir.path("real/sub").c_str()), 0);
  ASSERT_EQ(::symlink(dir.path("real/a.hcl").c_str(), dir.path("file-link").c_str()), 0);
  ASSERT_EQ(::symlink(dir.path("nowhere").c_str(), dir.path("dangling").c_str()), 0);
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out, err;
  };
  const Case cases[] = {
      {{"-once", "-format=json", "-path=link"},
       1,
       R"({"counts":{"instances":1,"ag":0,"files":1},"files":["link/a.hcl"],"findings":[)"
       R"({"file":"link/a.hcl","line":2,"column":8,"endLine":2,"endColumn":11,"severity":"error",)"
       R"("rule":"duplicate-key","message":"duplicate key: 'a'","related":[)"
       R"({"file":"link/a.hcl","line":1,"column":8,"message":"first defined here"}]}]})"
       "\n",
       ""},
      {{"-once", "-path=link"},
       1,
       line(kError, "duplicate key: 'a'") + line(kInfo, "instances: 1  ag: 0  (files: 1)"),
       ""},
      {{"-once", "-format=json", "-path=file-link"}, 2, "", line(kFatal, "path: 'file-link' is not a folder")},
      {{"-once", "-format=json", "-path=dangling"},
       2,
       "",
       line(kFatal, "path: stat dangling: no such file or directory")},
  };
  for (const auto& c : cases) {
    auto e = testsupport::runProgram(dir.path("linter"), c.args, dir.path(), std::chrono::seconds(30));
    EXPECT_EQ(e.status, c.status) << c.args.back();
    EXPECT_EQ(maskClock(e.out), c.out) << c.args.back();
    EXPECT_EQ(maskClock(e.err), c.err) << c.args.back();
  }
}

// Report paths are relative to the working directory, so CI can place them:
// the bundled example, run from the folder that holds servers, reads as the
// README shows; a deeper -path keeps its folders; a folder outside the
// working directory is named absolutely.
TEST_F(LinterE2E, ReportPathsAreRelativeToTheWorkingDirectory) {
  for (const char* f : {"defaults.hcl", "prod/servers.hcl", "test/servers.hcl"}) {
    dir.copyFile(std::string(TW_SOURCE_DIR) + "/examples/servers/" + f, std::string("servers/") + f);
    dir.copyFile(std::string(TW_SOURCE_DIR) + "/examples/servers/" + f, std::string("config/servers/") + f);
  }
  const std::string kReadmeJson =
      R"({"counts":{"instances":5,"ag":2,"files":3},"files":["servers/defaults.hcl","servers/prod/servers.hcl",)"
      R"("servers/test/servers.hcl"],"findings":[{"file":"servers/test/servers.hcl","line":12,"column":8,)"
      R"("endLine":12,"endColumn":20,"severity":"error","rule":"duplicate-key","message":"duplicate key: )"
      R"('sql01-prod'","related":[{"file":"servers/prod/servers.hcl","line":9,"column":8,"message":)"
      R"("first defined here"}]}]})"
      "\n";
  const std::string kReadmeGithub =
      "::error file=servers/test/servers.hcl,line=12,col=8,endLine=12,endColumn=20,title=duplicate-key::"
      "duplicate key: 'sql01-prod' (first defined here: servers/prod/servers.hcl:9:8)\n"
      "::notice title=counts::instances: 5  ag: 2  (files: 3)\n";
  auto json = testsupport::runProgram(dir.path("linter"), {"-once", "-format=json"}, dir.path());
  EXPECT_EQ(json.out, kReadmeJson);
  auto github = testsupport::runProgram(dir.path("linter"), {"-once", "-format=github"}, dir.path());
  EXPECT_EQ(github.out, kReadmeGithub);

  auto deeper =
      testsupport::runProgram(dir.path("linter"), {"-once", "-format=github", "-path", "config/servers"}, dir.path());
  std::string want = kReadmeGithub;
  for (size_t at = want.find("servers/"); at != std::string::npos; at = want.find("servers/", at + 15))
    want.insert(at, "config/");
  EXPECT_EQ(deeper.out, want);

  auto inside =
      testsupport::runProgram(dir.path("linter"), {"-once", "-format=github", "-path=."}, dir.path("config/servers"));
  EXPECT_EQ(inside.out.substr(0, inside.out.find(',')), "::error file=test/servers.hcl");

  auto outside =
      testsupport::runProgram(dir.path("linter"), {"-once", "-format=github", "-path=../servers"}, dir.path("config"));
  EXPECT_EQ(outside.out.substr(0, outside.out.find(',')), "::error file=" + dir.path("servers/test/servers.hcl"));
}

// A diagnostic's detail keeps its line breaks on the console; other
// controls stay escaped.
TEST_F(LinterE2E, ADetailKeepsItsLineBreaks) {
  dir.write("servers/a.hcl", "server \"a\" {\n  server = \"${a b}\"\n}\n");
  auto e = testsupport::runProgram(dir.path("linter"), {"-once"}, dir.path());
  EXPECT_EQ(e.status, 1);
  EXPECT_EQ(maskClock(e.out),
            line(kError,
                 "servers/a.hcl:2,17-18: Extra characters after interpolation expression; Expected a "
                 "closing brace to end the interpolation expression, but found extra characters.\n\nThis "
                 "can happen when you include interpolation syntax for another language, such as shell "
                 "scripting, but forget to escape the interpolation start token. If this is an embedded "
                 "sequence for another language, escape it by starting with \"$${\" instead of just "
                 "\"${\".") +
                line(kInfo, "instances: 0  ag: 0  (files: 0)"));
}

// The CI example's lint step, run as the workflow runs it: it marks the
// log for upload only when the linter wrote one, and keeps the status.
TEST_F(LinterE2E, TheCiExampleUploadsOnlyARealLog) {
  std::ifstream in(std::string(TW_SOURCE_DIR) + "/examples/ci/lint-servers.yml");
  std::string yml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The step's script: the indented lines after "id: lint" and "run: |".
  size_t at = yml.find("run: |\n", yml.find("id: lint"));
  ASSERT_NE(at, std::string::npos);
  std::istringstream lines(yml.substr(at + 7));
  std::string script;
  for (std::string l; std::getline(lines, l) && l.rfind("          ", 0) == 0;) script += l.substr(10) + "\n";
  ASSERT_NE(script.find("./tools/linter -once -format=sarif"), std::string::npos) << script;
  dir.write("step.sh", "GITHUB_OUTPUT=$PWD/output; export GITHUB_OUTPUT; : > output\n" + script);
  dir.copyFile(LINTER_PATH, "tools/linter");
  auto step = [&] { return testsupport::runProgram("/bin/sh", {"step.sh"}, dir.path(), std::chrono::seconds(30)); };
  auto output = [&] {
    std::ifstream o(dir.path("output"));
    return std::string((std::istreambuf_iterator<char>(o)), std::istreambuf_iterator<char>());
  };
  // No servers folder: the log of a failed run is still a log.
  auto e = step();
  EXPECT_EQ(e.status, 2);
  EXPECT_EQ(output(), "log=written\n");
  dir.write("servers/a.hcl", "server \"a\" {}\nserver \"A\" {}\n");
  e = step();
  EXPECT_EQ(e.status, 1);
  EXPECT_EQ(output(), "log=written\n");
  // A log cut short is not uploaded.
  dir.write("tools/linter", "#!/bin/sh\nprintf '{\"version\":\"2.1.0\",\"runs\":[{'\nexit 2\n");
  std::filesystem::permissions(dir.path("tools/linter"), std::filesystem::perms::owner_all);
  e = step();
  EXPECT_EQ(e.status, 2);
  EXPECT_EQ(output(), "");
}

}  // namespace
