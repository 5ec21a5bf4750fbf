// The lint pass against a file system that fails under it: a file that
// vanishes between the walk and the read, a file that cannot be read, a
// folder below `servers` that cannot be listed. A pass reports what went
// wrong in its lines, and the next pass, once the fault is gone, lints the
// whole folder again: the linter goes on. Also hostile file content and an
// output that cannot be written.
#include <gtest/gtest.h>
#include <signal.h>

#include <sstream>

#include "hardening/tree.h"
#include "lint/lint_files.h"
#include "testsupport/faulty_fs.h"
#include "testsupport/testsupport.h"

namespace hardening {
namespace {

using Fault = testsupport::FaultyFileSystem::Fault;
using Op = testsupport::FaultyFileSystem::Op;

std::string line(const char* level, const std::string& message) {
  std::string padded = message;
  if (padded.size() < 44) padded.resize(44, ' ');
  return std::string(level) + "[09:30:00] " + padded + " \n";
}
const char* const kInfo = "\x1b[36mINFO\x1b[0m";
const char* const kError = "\x1b[31mERRO\x1b[0m";
const char* const kTrace = "\x1b[37mTRAC\x1b[0m";

std::string pass(platform::FileSystem& fs) {
  std::ostringstream out, err;
  logging::Logger log(out, err, [] {
    logging::LocalTime t;
    t.hour = 9;
    t.minute = 30;
    return t;
  });
  lint::lintFiles(log, fs, platform::executableFolder());
  return out.str() + err.str();
}

TEST(LintFaults, PassReportsFaultAndNextPassRecovers) {
  const auto exe = platform::executableFolder();
  ASSERT_TRUE(exe.ok());
  const std::string servers = *exe + "/servers";
  const Tree folder = {
      {"servers/a.hcl", "server \"sql01\" {\n}\n"},
      {"servers/m/b.hcl",
       "server \"sql02\" {\n}\nag_name {\n  domain = \"D\"\n  name = \"N\"\n  display_name = \"X\"\n}\n"},
      {"servers/z.hcl", "server \"sql03\" {\n}\n"},
  };
  const std::string whole = line(kInfo, "instances: 3  ag: 1  (files: 3)");

  struct Case {
    const char* name;
    Fault fault;
    std::string lines;
  };
  const Case cases[] = {
      {"file vanishes between walk and read",
       {Op::ReadFile, servers + "/m/b.hcl", "open", std::errc::no_such_file_or_directory},
       line(kError, "readfile: os.readfile: open " + servers + "/m/b.hcl: no such file or directory") +
           line(kInfo, "instances: 0  ag: 0  (files: 0)")},
      {"file cannot be read",
       {Op::ReadFile, servers + "/z.hcl", "read", std::errc::io_error},
       line(kError, "readfile: os.readfile: read " + servers + "/z.hcl: input/output error") +
           line(kInfo, "instances: 0  ag: 0  (files: 0)")},
      // The walk ends at a folder it cannot list and says so; what it
      // found before that folder is linted.
      {"folder below servers cannot be listed",
       {Op::ReadDir, servers + "/m", "open", std::errc::permission_denied},
       line(kError, "findhclfiles: open " + servers + "/m: permission denied") +
           line(kInfo, "instances: 1  ag: 0  (files: 1)")},
      {"servers folder itself cannot be listed",
       {Op::ReadDir, servers, "open", std::errc::permission_denied},
       line(kError, "findhclfiles: open " + servers + ": permission denied") +
           line(kInfo, "instances: 0  ag: 0  (files: 0)")},
  };
  for (const auto& c : cases) {
    testsupport::TempDir dir;
    writeTree(dir.path(), folder);
    testsupport::FaultyFileSystem fs(platform::osFileSystem());
    fs.redirect(*exe, dir.path());
    fs.add(c.fault);
    EXPECT_EQ(pass(fs), c.lines) << c.name;
    EXPECT_EQ(fs.refused(), 1) << c.name;
    fs.clear();
    EXPECT_EQ(pass(fs), whole) << c.name;
    EXPECT_EQ(readTree(dir.path()), folder) << c.name;
  }
}

// Names, keys and paths taken from files are shown with their control
// characters escaped: a file cannot retitle or clear the terminal.
TEST(LintFaults, ControlCharactersFromFilesAreShownEscaped) {
  const auto exe = platform::executableFolder();
  ASSERT_TRUE(exe.ok());
  const std::string servers = *exe + "/servers";
  const std::string ag =
      "ag_name {\n  domain = \"d\xc2\x9b"
      "2J\"\n  name = \"n\x7f\"\n  display_name = \"X\"\n}\n";
  const Tree folder = {
      {"servers/\x1b[2Jclear.hcl", "server \"\x1b]0;PWNED\x07 x\" {}\n"},
      {"servers/ag.hcl", ag + ag},
  };
  testsupport::TempDir dir;
  writeTree(dir.path(), folder);
  testsupport::FaultyFileSystem fs(platform::osFileSystem());
  fs.redirect(*exe, dir.path());

  std::ostringstream out, err;
  logging::Logger log(out, err, [] {
    logging::LocalTime t;
    t.hour = 9;
    t.minute = 30;
    return t;
  });
  log.setLevel(logging::Level::Trace);
  lint::lintFiles(log, fs, platform::executableFolder());
  EXPECT_EQ(out.str(), line(kTrace, "c2: read: " + servers + "/\\x1b[2Jclear.hcl") +
                           line(kTrace, "c2: read: " + servers + "/ag.hcl") +
                           line(kError, "invalid key: '\\x1b]0;pwned\\a x'") +
                           line(kError, "duplicate AG: domain='d\\u009b2J', ag='n\\x7f'") +
                           line(kInfo, "instances: 0  ag: 1  (files: 2)"));
  EXPECT_EQ(err.str(), "");
}

// Standard output on a full disk: each lost line is reported on standard
// error with the system's reason, and the linter goes on.
TEST(LintFaults, FullStandardOutputGivesTheSystemsReason) {
  testsupport::TempDir dir;
  dir.copyFile(LINTER_PATH, "linter");
  dir.write("servers/a.hcl", "server \"a\" {}\n");
  // Standard error goes to the captured pipe, standard output to the full disk.
  testsupport::Child c("/bin/sh", {"-c", "exec ./linter -trace -tick=1h 2>&1 >/dev/full"}, dir.path());
  // Every line is lost: the start-up line, the pass (one file read, the
  // counts), the watch set-up (the path, the one file, two task traces).
  // The last of them shows the signals are taken.
  std::string notes;
  for (int i = 0; i < 7; ++i) notes += "Failed to write to log, no space left on device\n";
  EXPECT_TRUE(c.waitForOutput(notes, std::chrono::seconds(30))) << c.out();
  c.signal(SIGTERM);
  const testsupport::Exit e = c.wait(std::chrono::seconds(30));
  EXPECT_EQ(e.out, notes);
  EXPECT_EQ(e.status, 1);
}

}  // namespace
}  // namespace hardening
