/*
 * Checks which list file is chosen, how its rows are read and how each kind of failure is worded.
 * Results are turned into one string by render(), so rows and errors are compared in the same way.
 * Most cases run on an in-memory file system; the last needs the real one.
 */
#include "backup/ignore.h"

#include <gtest/gtest.h>

#include "testsupport/memory_fs.h"
#include "testsupport/temp_dir.h"

namespace backup {
namespace {

using testsupport::MemoryFs;
using testsupport::native;
using testsupport::TempDir;

// The rows with every field between <>, or "error: " and the error's text.
template <typename R>
std::string render(const R& got) {
  if (!got.ok()) return "error: " + got.error().text();
  std::string out;
  for (const auto& row : *got) {
    for (const auto& f : row) out += "<" + f + ">";
    // Ends each row, so that row boundaries show in the result; no rows at all give "".
    out += "\n";
  }
  return out;
}

TEST(GetIgnoredBackups, ReadsTheFirstExistingList) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    std::string want;
  };
  // The "# servers" line yields no row. The stray quote is the fifth character of its line, hence
  // column 5, and the good rows around it are lost as well. The unclosed quote is noticed only at
  // the end of the text, so its error names both the line where the record began and the line
  // where the text ran out.
  const Case cases[] = {
      {"csv wins over txt", {{"ignoredBackups.csv", "x,a\n"}, {"ignoredBackups.txt", "x,b\n"}}, "<x><a>\n"},
      {"txt when there is no csv", {{"ignoredBackups.txt", "x,b\n"}}, "<x><b>\n"},
      {"neither: no rows, no error", {}, ""},
      {"fields trimmed at both ends, rows of any length",
       {{"ignoredBackups.csv", "# servers\nx, SQL02\\REPORTS ,\tStaging \n x,web03\nbad\n1,2,3,4\n"}},
       "<x><SQL02\\REPORTS><Staging>\n<x><web03>\n<bad>\n<1><2><3><4>\n"},
      {"quoted field keeps its comma", {{"ignoredBackups.csv", "x,\"a,b\", c \n"}}, "<x><a,b><c>\n"},
      {"stray quote fails the whole list",
       {{"ignoredBackups.csv", "x,a,b\ny,ab\"c\nz,d\n"}},
       "error: parse error on line 2, column 5: bare \" in non-quoted-field"},
      {"unclosed quote",
       {{"ignoredBackups.csv", "x,\"a\n\ny\n"}},
       "error: record on line 1; parse error on line 3, column 3: extraneous or missing \" in quoted-field"},
  };
  for (const auto& c : cases) {
    MemoryFs fs;
    fs.dir("/w");
    // The folder exists in every case, so the "neither" case is about missing files alone.
    fs.dir("/w/config");
    for (const auto& [name, text] : c.files) fs.write("/w/config/" + name, text);
    EXPECT_EQ(render(GetIgnoredBackups(fs, native("/w"))), c.want) << c.name;
  }
}

TEST(GetIgnoredBackups, FailuresOfTheFolderAndOfOpening) {
  MemoryFs fs;
  const base::Result<std::string> noFolder = base::Fail(base::Error("readlink /proc/self/exe: permission denied"));
  EXPECT_EQ(render(GetIgnoredBackups(fs, noFolder)),
            "error: os.executable: readlink /proc/self/exe: permission denied");
  // Found by its look-up, then refused when opened.
  fs.write("/w/config/ignoredBackups.csv", "x,a\n");
  // The look-up still succeeds, so the failure comes from readFile with the operation "open",
  // which is what earns the "os.open" prefix.
  fs.refuseReads.insert("/w/config/ignoredBackups.csv");
  EXPECT_EQ(render(GetIgnoredBackups(fs, native("/w"))),
            "error: os.open: open " + native("/w/config/ignoredBackups.csv") + ": permission denied");
}

// The folder satisfies the look-up, so the .txt file is not tried. Reading it fails after opening,
// so the error carries no "os.open" prefix.
TEST(GetIgnoredBackups, FolderNamedLikeTheListIsFoundAndFails) {
  TempDir t;
  t.mkdir("config/ignoredBackups.csv");
  t.write("config/ignoredBackups.txt", "x,b\n");
  EXPECT_EQ(render(GetIgnoredBackups(platform::osFileSystem(), t.path())),
            "error: read " + t.path("config/ignoredBackups.csv") + ": is a directory");
}

}  // namespace
}  // namespace backup
