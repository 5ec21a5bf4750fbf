/*
 * Checks the in-memory file system in two ways: setup calls such as write and dir take plain POSIX
 * paths, while the calls under test mostly take native paths, with the expected error texts
 * converted to match. State builds up within each test, so later expectations rest on earlier
 * calls. A helper walks the tree through the platform layer and renders it as text, so that one
 * comparison covers names, sizes, modes and order.
 */
#include "testsupport/memory_fs.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace testsupport {
namespace {

std::string show(const base::Status& st) { return st ? "ok" : st.error().text(); }
// The "ok: " prefix keeps a successful read apart from an error, even if the content is empty or
// reads like an error text.
std::string show(const base::Result<std::string>& r) { return r ? "ok: " + *r : r.error().text(); }

// Every entry below `root` as "path/ size mode" lines, in listing order.
std::string tree(MemoryFs& fs, const std::string& root) {
  std::string out;
  auto st = platform::walk(fs, native(root), [&](const std::string& p, const platform::FileInfo& fi) {
    // Holds seven octal digits and the terminator; snprintf cuts a longer mode short instead of
    // overrunning the buffer.
    char mode[8];
    std::snprintf(mode, sizeof mode, "%o", fi.mode);
    // A folder gets a slash and no size, as in "/w/config/ 755"; a file shows both numbers, as in
    // "/w/config/a.csv 3 600".
    out += posixForm(p) + (fi.isDir ? "/" : " " + std::to_string(fi.size)) + " " + mode + "\n";
    return true;
  });
  // A failed walk adds its error to the text, so it cannot pass for a merely shorter tree.
  if (!st) out += st.error().text() + "\n";
  return out;
}

TEST(MemoryFs, FilesFoldersAndTheirErrors) {
  MemoryFs fs;
  fs.write("/w/config/a.csv", "x,y\n", 0600);
  fs.dir("/w/config/sub");
  // The refusal sets are keyed by the POSIX path, and the file need not exist: this one is never
  // created.
  fs.refuseWrites.insert("/w/config/locked.hcl");
  fs.write("/w/config/secret.csv", "s");
  fs.refuseReads.insert("/w/config/secret.csv");

  EXPECT_EQ(show(fs.readFile(native("/w/config/a.csv"))), "ok: x,y\n");
  const auto missing = fs.readFile(native("/w/config/b.csv"));
  EXPECT_EQ(show(missing), native("open /w/config/b.csv: no such file or directory"));
  EXPECT_TRUE(missing.error().notFound());
  EXPECT_EQ(missing.error().operation(), "open");
  const auto folder = fs.readFile(native("/w/config/sub"));
  // A folder fails at the "read" step, unlike a missing file, which fails at "open"; writing onto
  // a folder further down fails at "open" too.
  EXPECT_EQ(show(folder), native("read /w/config/sub: is a directory"));
  EXPECT_EQ(folder.error().operation(), "read");
  EXPECT_EQ(show(fs.readFile(native("/w/config/secret.csv"))), native("open /w/config/secret.csv: permission denied"));

  EXPECT_EQ(show(fs.writeFileAtomic(native("/w/config/a.csv"), "new", 0644)), "ok");
  // An atomic write does not create parent folders, so this fails until mkdirAll has made /w/out.
  EXPECT_EQ(show(fs.writeFileAtomic(native("/w/out/c.hcl"), "c", 0600)),
            native("open /w/out/c.hcl: no such file or directory"));
  EXPECT_EQ(show(fs.writeFileAtomic(native("/w/config/locked.hcl"), "l", 0600)),
            native("open /w/config/locked.hcl: permission denied"));
  EXPECT_EQ(show(fs.writeFileAtomic(native("/w/config/sub"), "s", 0600)), native("open /w/config/sub: is a directory"));
  EXPECT_EQ(show(fs.mkdirAll(native("/w/out/deep"), 0700)), "ok");
  EXPECT_EQ(show(fs.writeFileAtomic(native("/w/out/deep/d.hcl"), "dd", 0640)), "ok");
  // The error names the component that is a file, not the whole path asked for.
  EXPECT_EQ(show(fs.mkdirAll(native("/w/config/a.csv/x"), 0700)), native("mkdir /w/config/a.csv: not a directory"));

  EXPECT_EQ(fs.read("/w/config/a.csv"), "new");
  EXPECT_EQ(fs.read("/w/config/locked.hcl"), "<missing>");
  EXPECT_TRUE(fs.exists("/w/out/deep"));
  EXPECT_FALSE(fs.exists("/w/out/c.hcl"));
  // The rewritten file kept its mode; new folders and files got theirs.
  EXPECT_EQ(tree(fs, "/w"),
            "/w/ 755\n/w/config/ 755\n/w/config/a.csv 3 600\n/w/config/secret.csv 1 644\n/w/config/sub/ 755\n"
            "/w/out/ 700\n/w/out/deep/ 700\n/w/out/deep/d.hcl 2 640\n");

  fs.remove("/w/config");
  EXPECT_EQ(tree(fs, "/w"), "/w/ 755\n/w/out/ 700\n/w/out/deep/ 700\n/w/out/deep/d.hcl 2 640\n");
}

TEST(MemoryFs, ListingFailuresAndRaces) {
  MemoryFs fs;
  fs.dir("/w");
  fs.dir("/w/locked");
  fs.dir("/w/gone");
  fs.put("/w/a.hcl", 5, 10);
  fs.failListing.insert("/w/locked");
  fs.vanishOnList.insert("/w/gone");
  // The hook runs before the listing is taken, so b.hcl already shows up in that same listing.
  fs.beforeListing["/w"] = [&] { fs.put("/w/b.hcl", 6, 11); };

  auto listed = fs.readDir(native("/w"));
  ASSERT_TRUE(listed.ok());
  std::string names;
  for (const auto& fi : *listed) names += fi.name + " ";
  // "gone" is still listed here, because a vanishing folder disappears only when it is itself
  // listed.
  EXPECT_EQ(names, "a.hcl b.hcl gone locked ");
  // No entry was ever added for "/", yet it can be listed and holds the one top folder.
  auto root = fs.readDir("/");
  ASSERT_TRUE(root.ok());
  ASSERT_EQ(root->size(), 1u);
  EXPECT_EQ(root->front().name, "w");
  EXPECT_EQ(fs.readDir(native("/w/locked")).error().text(), native("open /w/locked: permission denied"));
  EXPECT_EQ(fs.readDir(native("/w/gone")).error().text(), native("open /w/gone: no such file or directory"));
  EXPECT_EQ(fs.readDir(native("/w/none")).error().text(), native("open /w/none: no such file or directory"));
}

}  // namespace
}  // namespace testsupport
