/*
 * Runs ReadConfigCSV over files in memory and on disk and compares the rows, the log lines and the
 * error texts. Row faults must show up in the log with the row kept, while file faults must fail
 * the call and log nothing.
 */
#include "fileio/csv.h"

#include <gtest/gtest.h>

#include "testsupport/memory_fs.h"
#include "testsupport/temp_dir.h"

namespace fileio {
namespace {

using testsupport::MemoryFs;
using testsupport::native;
using testsupport::TempDir;

std::string render(const std::vector<Record>& records) {
  std::string out;
  for (const auto& r : records) out += formatRecord(r) + "\n";
  return out;
}

TEST(ReadConfigCSV, RowsAndBadRowLog) {
  struct Case {
    const char* name;
    std::string file;
    std::string rows;
    std::string log;
  };
  // In "two fields first", a,b sets the count to two, so both later rows of three are logged
  // though they agree with each other. In d,e"x,f the quote ends the row inside its second field,
  // which leaves [d] and one log line.
  const Case cases[] = {
      {"all good", "CORP,SalesAG,Sales (primary)\nLAB,TestAG,Cost\n",
       "[CORP SalesAG Sales (primary)]\n[LAB TestAG Cost]\n", ""},
      {"short row logged and kept", "a,b,c\nd,e\nf,g,h\n", "[a b c]\n[d e]\n[f g h]\n",
       "bad row in ag_names.csv: [d e]\n"},
      {"first row fixes the count", "a,b\nc,d,e\nf,g,h\n", "[a b]\n[c d e]\n[f g h]\n",
       "bad row in ag_names.csv: [c d e]\nbad row in ag_names.csv: [f g h]\n"},
      {"stray quote shortens the row", "a,b,c\nd,e\"x,f\ng,h,i\n", "[a b c]\n[d]\n[g h i]\n",
       "bad row in ag_names.csv: [d]\n"},
      {"comments and indented hash", "# head\n  #x,y,z\n", "[#x y z]\n", ""},
      {"leading blanks dropped, trailing kept", " a , b ,c\n", "[a  b  c]\n", ""},
      {"empty file", "", "", ""},
  };
  for (const auto& c : cases) {
    MemoryFs fs;
    fs.write("/w/config/ag_names.csv", c.file);
    std::string log;
    auto rows = ReadConfigCSV(fs, native("/w"), "ag_names.csv", [&](const std::string& m) { log += m + "\n"; });
    ASSERT_TRUE(rows.ok()) << c.name << ": " << rows.error().text();
    EXPECT_EQ(render(*rows), c.rows) << c.name;
    EXPECT_EQ(log, c.log) << c.name;
  }
}

TEST(ReadConfigCSV, FileFailures) {
  TempDir t;
  // Fails the test if called, since no row is parsed in these cases.
  auto noLog = [](const std::string& m) { ADD_FAILURE() << "unexpected log line: " << m; };
  auto missing = ReadConfigCSV(platform::osFileSystem(), t.path(), "ag_names.csv", noLog);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().text(), "os.stat: lstat " + t.path("config/ag_names.csv") + ": no such file or directory");

  // A folder of that name passes the look-up and fails only when read, hence os.read and not
  // os.stat.
  t.mkdir("config/ag_names.csv");
  auto folder = ReadConfigCSV(platform::osFileSystem(), t.path(), "ag_names.csv", noLog);
  ASSERT_FALSE(folder.ok());
  EXPECT_EQ(folder.error().text(), "os.read: read " + t.path("config/ag_names.csv") + ": is a directory");

  // The folder error is passed in ready-made and must come back with only its prefix added.
  const base::Result<std::string> noFolder = base::Fail(base::Error("readlink /proc/self/exe: permission denied"));
  auto lost = ReadConfigCSV(platform::osFileSystem(), noFolder, "ag_names.csv", noLog);
  ASSERT_FALSE(lost.ok());
  EXPECT_EQ(lost.error().text(), "os.executable: readlink /proc/self/exe: permission denied");

  MemoryFs fs;
  fs.write("/w/config/ag_names.csv", "a,b\n");
  // The file exists, so the look-up succeeds and the refusal has to surface at the open step.
  fs.refuseReads.insert("/w/config/ag_names.csv");
  auto refused = ReadConfigCSV(fs, native("/w"), "ag_names.csv", noLog);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().text(), "os.open: open " + native("/w/config/ag_names.csv") + ": permission denied");
}

}  // namespace
}  // namespace fileio
