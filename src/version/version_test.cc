#include "version/version.h"

#include <gtest/gtest.h>

namespace version {
namespace {

// The version starts with the project version; what git adds follows a "+",
// and nothing in it needs quoting in a file name or a Debian version.
TEST(Version, IsTheProjectVersionAndWhatGitAdds) {
  const std::string v(text());
  const std::string project = TW_PROJECT_VERSION;
  ASSERT_EQ(v.substr(0, project.size()), project);
  if (v.size() > project.size()) {
    EXPECT_EQ(v[project.size()], '+') << v;
    EXPECT_GT(v.size(), project.size() + 1) << v;
  }
  EXPECT_EQ(v.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.+~-"),
            std::string::npos)
      << v;
}

TEST(Version, LineNamesTheProgram) {
  EXPECT_EQ(line("hclfmt"), "hclfmt " + std::string(text()) + "\n");
  EXPECT_EQ(line(""), " " + std::string(text()) + "\n");
}

}  // namespace
}  // namespace version
