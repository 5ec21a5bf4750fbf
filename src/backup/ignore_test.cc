#include "backup/ignore.h"

#include <gtest/gtest.h>

#include "fileio/tempdir_testing.h"

namespace backup {
namespace {

using testing_tempdir::TempDir;

// The rows with every field between <>, or "error: " and the error's text.
template <typename R>
std::string render(const R& got) {
  if (!got.ok()) return "error: " + got.error().text();
  std::string out;
  for (const auto& row : *got) {
    for (const auto& f : row) out += "<" + f + ">";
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
      {"unclosed quote", {{"ignoredBackups.csv", "x,\"a\n\ny\n"}},
       "error: record on line 1; parse error on line 3, column 3: extraneous or missing \" in quoted-field"},
  };
  for (const auto& c : cases) {
    TempDir t;
    t.mkdir("config");
    for (const auto& [name, text] : c.files) t.write("config/" + name, text);
    EXPECT_EQ(render(getIgnoredBackupsIn(platform::osFileSystem(), t.path())), c.want) << c.name;
  }
}

TEST(GetIgnoredBackups, FolderNamedLikeTheListIsFoundAndFails) {
  TempDir t;
  t.mkdir("config/ignoredBackups.csv");
  t.write("config/ignoredBackups.txt", "x,b\n");
  EXPECT_EQ(render(getIgnoredBackupsIn(platform::osFileSystem(), t.path())),
            "error: read " + t.path("config/ignoredBackups.csv") + ": is a directory");
}

}  // namespace
}  // namespace backup
