/*
 * Checks SARIF logs by writing them to a folder and running a Python script over them in a child
 * process.
 */
#include "report/validate_sarif.h"

#include <gtest/gtest.h>

namespace report {

testsupport::Exit validateSarif(const testsupport::TempDir& dir, const std::vector<std::string>& logs) {
#ifdef _WIN32
  // Running a child exists for POSIX only; the tests skip the check there.
  (void)dir;
  (void)logs;
  testsupport::Exit none;
  none.err = "the schema check runs Debian's python3-jsonschema";
  return none;
#else
  std::vector<std::string> args{TW_SOURCE_DIR "/src/report/testdata/validate_sarif.py",
                                TW_SOURCE_DIR "/src/report/testdata/sarif-schema-2.1.0.json"};
  // The index keeps the file names apart: two logs become log0.sarif and log1.sarif.
  for (size_t i = 0; i < logs.size(); ++i) {
    std::string name = "log" + std::to_string(i) + ".sarif";
    dir.write(name, logs[i]);
    args.push_back(dir.path(name));
  }
  return testsupport::runProgram("/usr/bin/python3", args, dir.path(), std::chrono::seconds(120));
#endif
}

void expectValidSarif(const std::vector<std::string>& logs) {
  // Has to outlive the child process, which reads the logs from this folder.
  testsupport::TempDir out;
  auto e = validateSarif(out, logs);
  EXPECT_EQ(e.status, 0) << e.out << e.err;
  // The count shows that no log was passed over: two logs must print "valid 2".
  EXPECT_EQ(e.out, "valid " + std::to_string(logs.size()) + "\n");
}

}  // namespace report
