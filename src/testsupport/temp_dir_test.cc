/*
 * Checks on the real file system that a temporary folder holds what is put into it, disappears
 * with its object even after permissions were taken away, and differs from another one.
 */
#include "testsupport/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace testsupport {
namespace {

namespace stdfs = std::filesystem;

TEST(TempDir, HoldsWhatIsWrittenAndIsRemovedWithIt) {
  std::string root;
  {
    TempDir t;
    // Copied, because the path is still needed after `t` is destroyed.
    root = t.path();
    ASSERT_TRUE(stdfs::is_directory(root));
    t.write("config/a.csv", "a,b\n");
    t.mkdir("servers/deep");
    EXPECT_EQ(t.path("config/a.csv"), (stdfs::path(root) / "config" / "a.csv").string());
    EXPECT_EQ(t.read("config/a.csv"), "a,b\n");
    EXPECT_EQ(t.read("config/none.csv"), "");
    EXPECT_TRUE(t.exists("servers/deep"));
    EXPECT_FALSE(t.exists("servers/none"));
    // Permissions a test takes away do not keep the folder from going.
    stdfs::permissions(t.path("config/a.csv"), stdfs::perms::owner_read, stdfs::perm_options::replace);
    stdfs::permissions(t.path("servers"), stdfs::perms::none, stdfs::perm_options::replace);
  }
  EXPECT_FALSE(stdfs::exists(root));
}

TEST(TempDir, EachIsFresh) {
  // Both are alive at once, so neither name could have been freed for the other.
  TempDir a, b;
  EXPECT_NE(a.path(), b.path());
}

}  // namespace
}  // namespace testsupport
