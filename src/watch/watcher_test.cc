/*
 * Checks polling against an in-memory file tree, then the path helpers and the name filter on
 * plain strings. A typical polling case builds a fresh Rig, adds a root to record the starting
 * snapshot, alters the tree and runs one cycle, whose events and errors come back as text. The
 * polling side and the receiving side share one hub, and an offered event holds its cycle until
 * somebody takes it, so tests that expect output poll on a second thread.
 */
#include "watch/watcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>

#include "testsupport/memory_fs.h"
#include "watch/loop.h"

namespace watch {
namespace {

using testsupport::MemoryFs;
using testsupport::native;

// The layout every case starts from: a watched folder with files at two
// depths, a file the filter refuses and a folder whose name is refused.
void layout(MemoryFs& fs) {
  fs.dir("/w");
  fs.dir("/w/r");
  fs.put("/w/r/a.hcl", 10, 100);
  fs.put("/w/r/b.hcl", 20, 200);
  fs.put("/w/r/notes.txt", 5, 50);
  fs.dir("/w/r/sub");
  fs.put("/w/r/sub/c.hcl", 30, 300);
  fs.dir("/w/r/sub/deep");
  fs.put("/w/r/sub/deep/d.hcl", 40, 400);
}

// The watcher keeps references to fs and hub, so both are declared before it: they are built first
// and outlive it, which its destructor needs because close() locks the hub. No root is added here;
// each test picks its own.
struct Rig {
  MemoryFs fs;
  Hub hub;
  Watcher w{fs, hub, [] { return base::Result<std::string>(native("/w")); }};

  Rig() {
    layout(fs);
    // With a limit of one, the text of a cycle shows which change wins when several happen
    // together.
    w.setMaxEvents(1);
    w.addFilter([](const std::string&, const FileFacts& f) { return hclName(f.name); });
  }

  // Runs one polling cycle on its own task and takes everything it hands
  // over; one line per event ("<text> from <old path>") or error.
  std::string cycle() {
    std::string got;
    bool done = false;
    // A hand-over blocks until it is taken, so running the cycle on the calling thread would leave
    // nobody to receive. The done flag is set under the hub's lock and followed by a wake-up, so
    // the loop below cannot miss the end.
    std::thread poll([&] {
      w.cycle();
      auto lk = hub.lock();
      done = true;
      hub.wakeAll();
    });
    for (;;) {
      // The lock is taken anew in each round and released at its end, which lets the polling
      // thread get on after a take. Offers are looked at before done, and the loop ends only when
      // neither output has one.
      auto lk = hub.lock();
      hub.wait(lk, [&] { return done || w.events.readyLocked() || w.errors.readyLocked(); });
      if (w.events.readyLocked()) {
        Event e = w.events.takeLocked();
        got += eventText(e) + " from " + e.oldPath + "\n";
      } else if (w.errors.readyLocked()) {
        got += w.errors.takeLocked().text() + "\n";
      } else {
        break;
      }
    }
    poll.join();
    return got;
  }
};

// Lines are sorted so that the comparison does not depend on the order in which the snapshot is
// iterated.
std::string listing(const Snapshot& s) {
  std::vector<std::string> lines;
  for (const auto& [path, facts] : s) lines.push_back(path + " " + facts.name + "\n");
  std::sort(lines.begin(), lines.end());
  std::string out;
  for (const auto& l : lines) out += l;
  return out;
}

TEST(Watcher, OneCycleDeliversTheFirstEventByPriority) {
  struct Case {
    const char* name;
    std::function<void(MemoryFs&)> change;
    std::string want;
  };
  // The last four cases separate the ways a scan can fail. A vanished subfolder is skipped, so its
  // files count as removed; an unreadable one makes the scan incomplete, so only the error comes
  // out and nothing is compared. A root that is missing at look-up or at listing gives the same
  // deletion error.
  const Case cases[] = {
      {"no change", [](MemoryFs&) {}, ""},
      {"saved file", [](MemoryFs& fs) { fs.put("/w/r/a.hcl", 10, 101); },
       "FILE \"a.hcl\" WRITE [/w/r/a.hcl] from /w/r/a.hcl\n"},
      {"saved deep below", [](MemoryFs& fs) { fs.put("/w/r/sub/deep/d.hcl", 40, 401); },
       "FILE \"d.hcl\" WRITE [/w/r/sub/deep/d.hcl] from /w/r/sub/deep/d.hcl\n"},
      {"size change alone", [](MemoryFs& fs) { fs.put("/w/r/a.hcl", 11, 100); },
       "FILE \"a.hcl\" WRITE [/w/r/a.hcl] from /w/r/a.hcl\n"},
      {"truncated to nothing, time kept", [](MemoryFs& fs) { fs.put("/w/r/sub/c.hcl", 0, 300); },
       "FILE \"c.hcl\" WRITE [/w/r/sub/c.hcl] from /w/r/sub/c.hcl\n"},
      {"read-only", [](MemoryFs& fs) { fs.put("/w/r/a.hcl", 10, 100, 0444); },
       "FILE \"a.hcl\" CHMOD [/w/r/a.hcl] from /w/r/a.hcl\n"},
      {"renamed in its folder",
       [](MemoryFs& fs) {
         // The new path carries the old size and time (10, 100), which is what lets the two halves
         // be paired as one rename.
         fs.remove("/w/r/a.hcl");
         fs.put("/w/r/z.hcl", 10, 100);
       },
       "FILE \"a.hcl\" RENAME [/w/r/z.hcl] from /w/r/a.hcl\n"},
      {"moved to a subfolder",
       [](MemoryFs& fs) {
         fs.remove("/w/r/a.hcl");
         fs.put("/w/r/sub/a.hcl", 10, 100);
       },
       "FILE \"a.hcl\" MOVE [/w/r/sub/a.hcl] from /w/r/a.hcl\n"},
      {"renamed to .txt",
       [](MemoryFs& fs) {
         // The filter refuses a.txt, so the scan holds no new entry to pair with the lost one and
         // a plain removal is left.
         fs.remove("/w/r/a.hcl");
         fs.put("/w/r/a.txt", 10, 100);
       },
       "FILE \"a.hcl\" REMOVE [/w/r/a.hcl] from /w/r/a.hcl\n"},
      {"renamed from .txt",
       [](MemoryFs& fs) {
         // notes.txt was never in the snapshot, so the file appears as new and its old path is
         // empty.
         fs.remove("/w/r/notes.txt");
         fs.put("/w/r/notes.hcl", 5, 50);
       },
       "FILE \"notes.hcl\" CREATE [/w/r/notes.hcl] from \n"},
      {"upper-case extension is not watched", [](MemoryFs& fs) { fs.put("/w/r/PROD.HCL", 1, 1); }, ""},
      {"text file saved", [](MemoryFs& fs) { fs.put("/w/r/notes.txt", 6, 51); }, ""},
      {"new folder: its files, not itself",
       [](MemoryFs& fs) {
         fs.dir("/w/r/new");
         fs.put("/w/r/new/x.hcl", 7, 70);
       },
       "FILE \"x.hcl\" CREATE [/w/r/new/x.hcl] from \n"},
      {"a folder named like a file is listed", [](MemoryFs& fs) { fs.dir("/w/r/odd.hcl", 9); },
       "DIRECTORY \"odd.hcl\" CREATE [/w/r/odd.hcl] from \n"},
      {"write wins over rename, create and remove",
       [](MemoryFs& fs) {
         // This makes a rename, a creation, a removal and a write in one cycle; only the write of
         // b.hcl (time 200 to 201) gets through the limit of one.
         fs.remove("/w/r/a.hcl");
         fs.put("/w/r/z.hcl", 10, 100);
         fs.put("/w/r/new.hcl", 1, 1);
         fs.remove("/w/r/sub/c.hcl");
         fs.put("/w/r/b.hcl", 20, 201);
       },
       "FILE \"b.hcl\" WRITE [/w/r/b.hcl] from /w/r/b.hcl\n"},
      {"rename wins over create and remove",
       [](MemoryFs& fs) {
         fs.remove("/w/r/a.hcl");
         fs.put("/w/r/z.hcl", 10, 100);
         fs.put("/w/r/new.hcl", 1, 1);
         fs.remove("/w/r/sub/c.hcl");
       },
       "FILE \"a.hcl\" RENAME [/w/r/z.hcl] from /w/r/a.hcl\n"},
      {"create wins over remove",
       [](MemoryFs& fs) {
         fs.put("/w/r/new.hcl", 1, 1);
         fs.remove("/w/r/sub/c.hcl");
       },
       "FILE \"new.hcl\" CREATE [/w/r/new.hcl] from \n"},
      {"renamed and touched is a create and a remove",
       [](MemoryFs& fs) {
         // The time moves from 100 to 101, so the pair no longer matches as a rename. Of the
         // resulting creation and removal, the limit lets only the creation through.
         fs.remove("/w/r/a.hcl");
         fs.put("/w/r/z.hcl", 10, 101);
       },
       "FILE \"z.hcl\" CREATE [/w/r/z.hcl] from \n"},
      {"a subfolder gone while the scan lists it is skipped", [](MemoryFs& fs) { fs.vanishOnList.insert("/w/r/sub"); },
       "FILE \"c.hcl\" REMOVE [/w/r/sub/c.hcl] from /w/r/sub/c.hcl\n"},
      {"unreadable subfolder", [](MemoryFs& fs) { fs.failListing.insert("/w/r/sub"); },
       "open /w/r/sub: permission denied\n"},
      {"root deleted", [](MemoryFs& fs) { fs.remove("/w/r"); }, "error: watched file or folder deleted\n"},
      {"root gone between look-up and listing", [](MemoryFs& fs) { fs.vanishOnList.insert("/w/r"); },
       "error: watched file or folder deleted\n"},
  };
  for (const auto& c : cases) {
    Rig rig;
    ASSERT_TRUE(rig.w.addRecursive("r").ok());
    c.change(rig.fs);
    EXPECT_EQ(rig.cycle(), native(c.want)) << c.name;
  }
}

TEST(Watcher, ManyChangesInOneCycleGiveOneEventAndAreThenForgotten) {
  Rig rig;
  ASSERT_TRUE(rig.w.addRecursive("r").ok());
  rig.fs.put("/w/r/a.hcl", 10, 101);
  rig.fs.put("/w/r/b.hcl", 20, 201);
  std::string got = rig.cycle();
  // Both changes are writes, and the test leaves open which of them is delivered.
  EXPECT_TRUE(got == native("FILE \"a.hcl\" WRITE [/w/r/a.hcl] from /w/r/a.hcl\n") ||
              got == native("FILE \"b.hcl\" WRITE [/w/r/b.hcl] from /w/r/b.hcl\n"))
      << got;
  // The snapshot was replaced by the whole scan, not just by the delivered change, so the event
  // beyond the limit does not come back.
  EXPECT_EQ(rig.cycle(), "");
}

// A scan that races with a rename sees neither name; the cycle scans again
// until two scans agree, so the rename is still reported as one.
TEST(Watcher, ScanTornByARenameIsRepeated) {
  struct Case {
    const char* name;
    std::function<void(MemoryFs&)> race;
    std::string want;
  };
  const Case cases[] = {
      {"renamed while listed",
       [](MemoryFs& fs) {
         // The first scan finds neither a.hcl nor z.hcl, the second finds z.hcl, and the third
         // agrees with the second and settles the cycle. Comparing the first scan directly would
         // have given a removal.
         fs.beforeListing["/w/r"] = [&fs] { fs.remove("/w/r/a.hcl"); };
         fs.afterListing["/w/r"] = [&fs] { fs.put("/w/r/z.hcl", 10, 100); };
       },
       "FILE \"a.hcl\" RENAME [/w/r/z.hcl] from /w/r/a.hcl\n"},
      {"moved up between two listings",
       [](MemoryFs& fs) {
         // The root is listed before its subfolder. The file leaves sub after the root's listing
         // was taken, so the first scan misses it in both places.
         fs.afterListing["/w/r"] = [&fs] {
           fs.remove("/w/r/sub/c.hcl");
           fs.put("/w/r/c.hcl", 30, 300);
         };
       },
       "FILE \"c.hcl\" MOVE [/w/r/c.hcl] from /w/r/sub/c.hcl\n"},
  };
  for (const auto& c : cases) {
    Rig rig;
    ASSERT_TRUE(rig.w.addRecursive("r").ok());
    c.race(rig.fs);
    EXPECT_EQ(rig.cycle(), native(c.want)) << c.name;
    EXPECT_EQ(rig.cycle(), "") << c.name;
  }
}

TEST(Watcher, DeletedRootIsReportedOnceAndDropped) {
  Rig rig;
  ASSERT_TRUE(rig.w.addRecursive("r").ok());
  rig.fs.remove("/w/r");
  EXPECT_EQ(rig.cycle(), "error: watched file or folder deleted\n");
  // The folder returns empty. Had the old entries stayed in the snapshot, this cycle would report
  // one of them as removed.
  rig.fs.dir("/w/r");
  EXPECT_EQ(rig.cycle(), "");
}

TEST(Watcher, AddingARootRecordsWhatTheFiltersAdmit) {
  struct Case {
    std::string path;
    std::string want;
  };
  // Relative paths are resolved against /w. In the third case "sub/.." cancels out and the doubled
  // separator is dropped, which leaves /w/r/sub/deep; the empty path names /w itself, whose tree
  // holds the same four files.
  const Case cases[] = {
      {"r", "/w/r/a.hcl a.hcl\n/w/r/b.hcl b.hcl\n/w/r/sub/c.hcl c.hcl\n/w/r/sub/deep/d.hcl d.hcl\n"},
      {"/w/r/sub/", "/w/r/sub/c.hcl c.hcl\n/w/r/sub/deep/d.hcl d.hcl\n"},
      {"./r/sub/../sub//deep", "/w/r/sub/deep/d.hcl d.hcl\n"},
      {"r/a.hcl", "/w/r/a.hcl a.hcl\n"},  // a single file watches that file alone
      {"", "/w/r/a.hcl a.hcl\n/w/r/b.hcl b.hcl\n/w/r/sub/c.hcl c.hcl\n/w/r/sub/deep/d.hcl d.hcl\n"},
  };
  for (const auto& c : cases) {
    Rig rig;
    ASSERT_TRUE(rig.w.addRecursive(native(c.path)).ok()) << c.path;
    EXPECT_EQ(listing(rig.w.watchedFiles()), native(c.want)) << c.path;
  }
}

TEST(Watcher, NonRecursiveRootStaysAtItsOwnLevel) {
  Rig rig;
  ASSERT_TRUE(rig.w.add("r").ok());
  EXPECT_EQ(listing(rig.w.watchedFiles()), native("/w/r/a.hcl a.hcl\n/w/r/b.hcl b.hcl\n"));
  // The time of c.hcl goes from 300 to 301, but without recursion sub is never listed, so the
  // cycle stays silent.
  rig.fs.put("/w/r/sub/c.hcl", 30, 301);
  EXPECT_EQ(rig.cycle(), "");
}

TEST(Watcher, FailedAddChangesNothing) {
  Rig rig;
  // A root that works comes first, so the final listing can show that the two failed adds neither
  // removed its entries nor merged in any of their own.
  ASSERT_TRUE(rig.w.addRecursive(native("/w/r/sub")).ok());
  rig.fs.failListing.insert("/w/r");
  auto bad = rig.w.addRecursive("r");
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().text(), native("open /w/r: permission denied"));
  auto missing = rig.w.addRecursive("missing");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().text(), native("lstat /w/missing: no such file or directory"));
  EXPECT_EQ(listing(rig.w.watchedFiles()), native("/w/r/sub/c.hcl c.hcl\n/w/r/sub/deep/d.hcl d.hcl\n"));

  Hub hub;
  // A relative path needs the working directory, so its error must come back unchanged, before
  // anything is scanned.
  Watcher noCwd(rig.fs, hub, [] {
    return base::Result<std::string>(base::Fail(base::Error("getwd .: no such file or directory")));
  });
  auto relative = noCwd.addRecursive("r");
  ASSERT_FALSE(relative.ok());
  EXPECT_EQ(relative.error().text(), "getwd .: no such file or directory");
}

TEST(Watcher, StartRefusesAPeriodBelowOneNanosecond) {
  for (auto period : {std::chrono::nanoseconds(0), std::chrono::nanoseconds(-5)}) {
    Rig rig;
    // The period is checked before the first cycle, so this call returns at once and can run on
    // the test's own thread.
    auto st = rig.w.start(period);
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error().text(), "error: duration is less than 1ns");
  }
}

TEST(Watcher, CloseEndsPollingAndAWaitingHandOver) {
  Rig rig;
  ASSERT_TRUE(rig.w.addRecursive("r").ok());
  rig.fs.put("/w/r/a.hcl", 10, 101);
  // Starts as a failure, so the final check passes only if start() really returned success.
  base::Status result = base::Fail(base::Error("not run"));
  std::thread poll([&] { result = rig.w.start(std::chrono::milliseconds(1)); });
  {
    // The cycle offers its event and waits; nobody takes it.
    auto lk = rig.hub.lock();
    // Once the offer is ready, the polling thread is inside its hand-over. The block then ends to
    // release the hub's lock, which close() takes itself.
    rig.hub.wait(lk, [&] { return rig.w.events.readyLocked(); });
  }
  // Shutting the outputs makes the waiting hand-over fail, so cycle() returns false and start()
  // ends with success. The join comes before result is read, since the other thread writes it.
  rig.w.close();
  poll.join();
  EXPECT_TRUE(result.ok());
}

TEST(AbsolutePath, CleansLexically) {
  struct Case {
    std::string wd, path, want;
  };
  // From /w/x, "../y/./z/" drops x and the dot to give /w/y/z. Climbing above the top stays at
  // "/", and a backslash is an ordinary character in this style.
  const Case cases[] = {
      {"/w", "servers", "/w/servers"}, {"/w", "", "/w"},    {"/w/x", "../y/./z/", "/w/y/z"},
      {"/w", "/abs//p/", "/abs/p"},    {"/", "../..", "/"}, {"/w", ".hidden/a.hcl", "/w/.hidden/a.hcl"},
      {"/w", "a\\b", "/w/a\\b"},
  };
  for (const auto& c : cases) EXPECT_EQ(absolutePathWith('/', c.wd, c.path), c.want) << c.path;
}

TEST(AbsolutePath, KeepsWindowsDrivesAndNetworkRoots) {
  struct Case {
    std::string wd, path, want;
  };
  // "Z:sub" joins the working folder because the drives match, while "C:sub" falls back to the
  // root of C:. A bare drive gets its separator back ("Z:\"), but a network root is kept without
  // one.
  const Case cases[] = {
      {"Z:\\w", "servers", "Z:\\w\\servers"},
      {"Z:\\w", "", "Z:\\w"},
      {"Z:\\w\\x", "..\\y/./z\\", "Z:\\w\\y\\z"},
      {"Z:\\w", "C:\\abs\\\\p\\", "C:\\abs\\p"},
      {"Z:\\w", "C:/a/b", "C:\\a\\b"},
      {"Z:\\", "..\\..", "Z:\\"},
      {"Z:\\w", "\\top", "Z:\\top"},
      {"Z:\\w", "Z:sub", "Z:\\w\\sub"},
      {"Z:\\w", "C:sub", "C:\\sub"},
      {"Z:\\w", "\\\\host\\share\\a\\..\\..\\b", "\\\\host\\share\\b"},
      {"\\\\host\\share", "..", "\\\\host\\share"},
  };
  for (const auto& c : cases) EXPECT_EQ(absolutePathWith('\\', c.wd, c.path), c.want) << c.path;
}

TEST(AbsolutePath, TellsWhichPathsNeedNoWorkingFolder) {
  struct Case {
    char sep;
    std::string path;
    bool want;
  };
  // With backslash as separator, "\a" still depends on the current drive and "C:a" on a folder, so
  // neither counts as absolute.
  const Case cases[] = {
      {'/', "/a", true},     {'/', "a", false},           {'/', "C:\\a", false},
      {'\\', "C:\\a", true}, {'\\', "c:/a", true},        {'\\', "C:a", false},
      {'\\', "\\a", false},  {'\\', "\\\\host\\s", true}, {'\\', "a\\b", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isAbsolutePath(c.path, c.sep), c.want) << c.path;
}

TEST(HclName, MatchesLowerCaseExtensionOnTheWholeName) {
  struct Case {
    std::string name;
    bool want;
  };
  // The name ".hcl" alone is enough. A line feed anywhere in these names makes them fail, whereas
  // a carriage return before the extension is accepted.
  const Case cases[] = {
      {"a.hcl", true}, {".hcl", true}, {"a.b.hcl", true},  {"a\r.hcl", true}, {"a.HCL", false},   {"a.hcl.bak", false},
      {"ahcl", false}, {"hcl", false}, {"a\n.hcl", false}, {"", false},       {"a.hcl\n", false},
  };
  for (const auto& c : cases) EXPECT_EQ(hclName(c.name), c.want) << c.name;
}

}  // namespace
}  // namespace watch
