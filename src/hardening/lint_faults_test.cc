// The lint pass against a file system that fails under it: a file that
// vanishes between the walk and the read, a file that cannot be read, a
// folder below `servers` that cannot be listed. A pass reports what went
// wrong in its lines, and the next pass, once the fault is gone, lints the
// whole folder again: the linter goes on.
#include <gtest/gtest.h>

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

std::string pass(platform::FileSystem& fs) {
  std::ostringstream out, err;
  logging::Logger log(out, err, [] {
    logging::LocalTime t;
    t.hour = 9;
    t.minute = 30;
    return t;
  });
  lint::lintFiles(log, fs, false);
  return out.str() + err.str();
}

TEST(LintFaults, PassReportsFaultAndNextPassRecovers) {
  const auto exe = platform::executableFolder();
  ASSERT_TRUE(exe.ok());
  const std::string servers = *exe + "/servers";
  const Tree folder = {
      {"servers/a.hcl", "server \"sql01\" {\n}\n"},
      {"servers/m/b.hcl", "server \"sql02\" {\n}\nag_name {\n  domain = \"D\"\n  name = \"N\"\n  display_name = \"X\"\n}\n"},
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

}  // namespace
}  // namespace hardening
