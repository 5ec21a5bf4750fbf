/*
 * Compares validText and shownPath with exact results. The path cases cover both routes through
 * shownPath: cutting the working directory off as a string, and splitting both paths into names.
 */
#include "report/text.h"

#include <gtest/gtest.h>

namespace report {
namespace {

TEST(ReportText, ValidText) {
  EXPECT_EQ(validText("plain é 🎉"), "plain é 🎉");
  // E9 opens a three-byte sequence that "." cannot continue, so one byte is replaced and ".hcl"
  // survives.
  EXPECT_EQ(validText("caf\xE9.hcl"), "caf\xEF\xBF\xBD.hcl");
  EXPECT_EQ(validText("\xC3"), "\xEF\xBF\xBD");
  EXPECT_EQ(validText("a\xFF\xFE"), "a\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(ReportText, ShownPath) {
  struct Case {
    std::string path, cwd, want;
  };
  // "/repository/a.hcl" starts with "/repo", but the next character is no separator, so it stays
  // absolute. "/repo/x/../../etc/a.hcl" does pass that test; its ".." then sends it to the split
  // into names, which ends at "/etc/a.hcl", outside "/repo/x".
  const Case cases[] = {
      {"servers/a/b.hcl", "/repo", "servers/a/b.hcl"},
      {"./servers//a.hcl", "/repo", "servers/a.hcl"},
      {"config/servers/test/a.hcl", "/repo", "config/servers/test/a.hcl"},
      {"./prod/a.hcl", "/repo/servers", "prod/a.hcl"},
      {"/repo/servers/a.hcl", "/repo", "servers/a.hcl"},
      {"/repo/servers/a.hcl", "/repo/", "servers/a.hcl"},
      {"../other/servers/a.hcl", "/repo/x", "/repo/other/servers/a.hcl"},
      {"/etc/tw/servers/a.hcl", "/repo", "/etc/tw/servers/a.hcl"},
      {"/repository/a.hcl", "/repo", "/repository/a.hcl"},
      {"/a.hcl", "/", "a.hcl"},
      {".", "/repo", "."},
      {"servers/a.hcl", "", "servers/a.hcl"},
      {"/x/a.hcl", "", "/x/a.hcl"},
      {"s/\xE9.hcl", "/repo", "s/\xEF\xBF\xBD.hcl"},
      {"/repo/s/\xE9.hcl", "/repo", "s/\xEF\xBF\xBD.hcl"},
      // Below the working directory, but not in plain names all the way.
      {"/repo/./s/a.hcl", "/repo", "s/a.hcl"},
      {"/repo/s/../a.hcl", "/repo", "a.hcl"},
      {"/repo/s//a.hcl", "/repo", "s/a.hcl"},
      {"/repo/s/", "/repo", "s"},
      {"/repo/..", "/repo", "/"},
      {"/repo/x/../../etc/a.hcl", "/repo/x", "/etc/a.hcl"},
      {"/repo/x/a.hcl", "/repo/./x", "a.hcl"},
      {"/repo/a.hcl", "/repo/x/..", "a.hcl"},
      {"//host/share/a.hcl", "//host/share", "a.hcl"},
#ifdef _WIN32
      {"C:\\repo\\servers\\a.hcl", "c:\\repo", "servers/a.hcl"},
      {"D:\\servers\\a.hcl", "C:\\repo", "D:/servers/a.hcl"},
      {"servers\\a.hcl", "C:\\repo", "servers/a.hcl"},
#endif
  };
  // EXPECT rather than ASSERT lets the later rows run after a mismatch; the message identifies the
  // row.
  for (const auto& c : cases) EXPECT_EQ(shownPath(c.path, c.cwd), c.want) << c.path << " in " << c.cwd;
}

}  // namespace
}  // namespace report
