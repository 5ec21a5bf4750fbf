// An update run (TW_UPDATE_TESTDATA=1) rewrites a golden file that differs
// and always fails, listing what it changed; other runs only compare.
#include <gtest/gtest.h>

#include <optional>

#include "testsupport/testsupport.h"

namespace testsupport {
namespace {

TEST(GoldenFiles, AnUpdateRunWritesAndFails) {
  struct Case {
    const char* name;
    std::optional<std::string> variable;  // nullopt: unset
    std::optional<std::string> before;    // the golden file; nullopt: missing
    int status;
    std::string after;
    std::string note;  // a line the run must print ("" for none expected)
  };
  const Case cases[] = {
      {"an ordinary run that matches passes", std::nullopt, "made\n", 0, "made\n", ""},
      {"an ordinary run that differs fails and writes nothing", std::nullopt, "old\n", 1, "old\n", ""},
      {"another value of the variable is an ordinary run", "0", "old\n", 1, "old\n", ""},
      {"an update run rewrites the file, lists it and fails", "1", "old\n", 1, "made\n",
       "TW_UPDATE_TESTDATA=1 rewrote 1 golden file(s); review them, then run the tests without the variable:\n  "
       "<GOLDEN>\n"},
      {"an update run writes a missing file, lists it and fails", "1", std::nullopt, 1, "made\n",
       "TW_UPDATE_TESTDATA=1 rewrote 1 golden file(s); review them, then run the tests without the variable:\n  "
       "<GOLDEN>\n"},
      {"an update run that changes nothing fails too", "1", "made\n", 1, "made\n",
       "TW_UPDATE_TESTDATA=1: no golden file needed rewriting; run the tests without the variable\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir t;
    if (c.before) t.write("golden.out", *c.before);
    const std::string golden = t.path("golden.out");
    std::vector<std::string> args = {"-u", "TW_UPDATE_TESTDATA", "GOLDEN_PROBE_FILE=" + golden};
    if (c.variable) args.push_back("TW_UPDATE_TESTDATA=" + *c.variable);
    args.push_back(GOLDEN_PROBE_PATH);
    const Exit exit = runProgram("/usr/bin/env", args, t.path());
    ASSERT_TRUE(exit.exited);
    EXPECT_EQ(exit.status, c.status) << exit.out;
    EXPECT_EQ(t.exists("golden.out") ? t.read("golden.out") : "(missing)", c.after);
    // Every run says whether the update message was given, exactly once.
    std::string note = c.note;
    if (size_t at = note.find("<GOLDEN>"); at != std::string::npos) note.replace(at, 8, golden);
    const std::string marker = "TW_UPDATE_TESTDATA=1";
    if (note.empty()) {
      EXPECT_EQ(exit.out.find(marker), std::string::npos) << exit.out;
    } else {
      EXPECT_NE(exit.out.find(note), std::string::npos) << exit.out;
      EXPECT_EQ(exit.out.find(marker), exit.out.rfind(marker)) << exit.out;
    }
  }
}

}  // namespace
}  // namespace testsupport
