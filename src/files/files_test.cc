/*
 * Checks how GetFirst picks a path from a list of relative candidates under a folder. A fake file
 * system answers lstat from a fixed set of paths and logs each path asked for, so the tests
 * compare the look-ups and their order as well as the result. The table writes its paths with "/"
 * and converts them to the platform's separator before use.
 */
#include "files/files.h"

#include <gtest/gtest.h>

#include <set>

namespace files {
namespace {

// Knows which paths exist and records every look-up.
class LookupFs final : public platform::FileSystem {
 public:
  explicit LookupFs(std::set<std::string> existing) : existing_(std::move(existing)) {}
  std::string seen;

  base::Result<platform::FileInfo> lstat(const std::string& path) override {
    seen += path + "\n";
    // The text says permission denied, yet the "neither" row expects "file does not exist" and
    // notFound(), so GetFirst has to report its own error instead of passing this one on.
    if (existing_.count(path) == 0) return base::Fail(base::Error("lstat " + path + ": permission denied"));
    return platform::FileInfo{};
  }
  base::Result<std::string> readFile(const std::string&) override { return base::Fail(base::Error("unused")); }
  base::Status writeFileAtomic(const std::string&, std::string_view, uint32_t) override {
    return base::Fail(base::Error("unused"));
  }
  base::Status mkdirAll(const std::string&, uint32_t) override { return base::Fail(base::Error("unused")); }
  base::Result<std::vector<platform::FileInfo>> readDir(const std::string&) override {
    return base::Fail(base::Error("unused"));
  }

 private:
  std::set<std::string> existing_;
};

// `path` written with "/" turned into the platform's form.
std::string native(std::string path) {
  for (char& c : path) {
    if (c == '/') c = platform::separator();
  }
  return path;
}

TEST(First, TriesCandidatesInOrder) {
  const std::vector<std::string> candidates = {"config/a.csv", "config/a.txt"};
  struct Case {
    const char* name;
    std::string wd;
    std::set<std::string> existing;
    std::string want;  // the found path, or the error text
    // One line per look-up. The search stops at a match, so the first row logs one path although
    // both files exist.
    std::string seen;
  };
  const Case cases[] = {
      {"both exist: the first wins",
       "/x",
       {"/x/config/a.csv", "/x/config/a.txt"},
       "/x/config/a.csv",
       "/x/config/a.csv\n"},
      {"only the second", "/x/", {"/x/config/a.txt"}, "/x/config/a.txt", "/x/config/a.csv\n/x/config/a.txt\n"},
      {"neither", "/x", {}, "error: file does not exist", "/x/config/a.csv\n/x/config/a.txt\n"},
      {"empty folder means the current one",
       "",
       {"./config/a.txt"},
       "./config/a.txt",
       "./config/a.csv\n./config/a.txt\n"},
  };
  for (const auto& c : cases) {
    std::set<std::string> existing;
    for (const auto& e : c.existing) existing.insert(native(e));
    LookupFs fs(existing);
    auto got = GetFirst(fs, native(c.wd), candidates);
    // Only paths are converted; an error text is compared exactly as written.
    const std::string want = c.want.rfind("error: ", 0) == 0 ? c.want : native(c.want);
    EXPECT_EQ(got.ok() ? *got : "error: " + got.error().text(), want) << c.name;
    if (!got.ok()) {
      EXPECT_TRUE(got.error().notFound()) << c.name;
    }
    EXPECT_EQ(fs.seen, native(c.seen)) << c.name;
  }
}

// A failed folder result comes back with the "os.executable: " prefix and does not count as not
// found. The candidate is in the set, so the empty log shows that the search never began.
TEST(First, FolderNotFoundLooksUpNothing) {
  LookupFs fs({"/x/config/a.csv"});
  const base::Result<std::string> noFolder = base::Fail(base::Error("readlink /proc/self/exe: permission denied"));
  auto got = GetFirst(fs, noFolder, {"config/a.csv"});
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error().text(), "os.executable: readlink /proc/self/exe: permission denied");
  EXPECT_FALSE(got.error().notFound());
  EXPECT_EQ(fs.seen, "");
}

}  // namespace
}  // namespace files
