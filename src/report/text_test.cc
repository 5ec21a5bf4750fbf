#include "report/text.h"

#include <gtest/gtest.h>

namespace report {
namespace {

TEST(ReportText, ValidText) {
  EXPECT_EQ(validText("plain é 🎉"), "plain é 🎉");
  EXPECT_EQ(validText("caf\xE9.hcl"), "caf\xEF\xBF\xBD.hcl");
  EXPECT_EQ(validText("\xC3"), "\xEF\xBF\xBD");
  EXPECT_EQ(validText("a\xFF\xFE"), "a\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(ReportText, RootName) {
  struct Case {
    std::string root, cwd, want;
  };
  const Case cases[] = {
      {"servers", "/repo", "servers"},
      {"servers/", "/repo", "servers"},
      {"./cfg/servers", "/repo", "servers"},
      {".", "/repo/servers", "servers"},
      {"..", "/repo/servers/x", "servers"},
      {"/etc/tw/servers", "/repo", "servers"},
      {"/", "/repo", ""},
      {"a/../b", "/repo", "b"},
  };
  for (const auto& c : cases) EXPECT_EQ(rootName(c.root, c.cwd), c.want) << c.root;
}

TEST(ReportText, RelativePath) {
  EXPECT_EQ(relativePath("servers", "servers", "servers/a/b.hcl"), "servers/a/b.hcl");
  EXPECT_EQ(relativePath("/x/servers/", "servers", "/x/servers/b.hcl"), "servers/b.hcl");
  EXPECT_EQ(relativePath(".", "repo", "./prod/a.hcl"), "repo/prod/a.hcl");
  EXPECT_EQ(relativePath("/x/servers", "servers", "/x/servers"), "servers");
  EXPECT_EQ(relativePath("/", "", "/a.hcl"), "a.hcl");
  EXPECT_EQ(relativePath("s", "s", "s/\xE9.hcl"), "s/\xEF\xBF\xBD.hcl");
}

}  // namespace
}  // namespace report
