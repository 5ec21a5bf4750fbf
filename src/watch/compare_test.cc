/*
 * Feeds hand-built snapshots to compare and checks the events it returns. The table test renders
 * each result as text, one line per event with its old path, so that kinds, order and paths are
 * compared together. The other tests cover cases where the order or the pairing is left open, so
 * they check counts, kinds and distinctness instead.
 */
#include "watch/compare.h"

#include <gtest/gtest.h>

namespace watch {
namespace {

// Builds the facts of a plain file; the folder case below spells its facts out because the flag
// here is fixed to false.
FileFacts file(std::string name, uint64_t size, int64_t mtime, uint32_t mode = 0644) {
  return {std::move(name), size, mtime, mode, false};
}

std::string describe(const std::vector<Event>& events) {
  std::string out;
  // A creation has no old path, so its line ends in "from " with nothing after the blank.
  for (const auto& e : events) out += eventText(e) + " from " + e.oldPath + "\n";
  return out;
}

// Without a limit every change is raised, group by group in delivery order.
TEST(Compare, RaisesEveryChangeInPriorityOrder) {
  struct Case {
    const char* name;
    Snapshot before, after;
    std::string want;
  };
  // No case has two paths in one group, because the order within a group is not defined. In "one
  // of each group", old.hcl keeps size 2 and time 20 under /r/s and so counts as moved, while
  // gone.hcl (3, 30) and new.hcl (4, 40) differ and stay a removal and a creation.
  const Case cases[] = {
      {"nothing changed", {{"/r/a.hcl", file("a.hcl", 1, 10)}}, {{"/r/a.hcl", file("a.hcl", 1, 10)}}, ""},
      {"size alone",
       {{"/r/a.hcl", file("a.hcl", 1, 10)}},
       {{"/r/a.hcl", file("a.hcl", 99, 10)}},
       "FILE \"a.hcl\" WRITE [/r/a.hcl] from /r/a.hcl\n"},
      {"size and mode, time kept: write first",
       {{"/r/a.hcl", file("a.hcl", 1, 10)}},
       {{"/r/a.hcl", file("a.hcl", 0, 10, 0444)}},
       "FILE \"a.hcl\" WRITE [/r/a.hcl] from /r/a.hcl\n"
       "FILE \"a.hcl\" CHMOD [/r/a.hcl] from /r/a.hcl\n"},
      {"time and size both: one write",
       {{"/r/a.hcl", file("a.hcl", 1, 10)}},
       {{"/r/a.hcl", file("a.hcl", 2, 11)}},
       "FILE \"a.hcl\" WRITE [/r/a.hcl] from /r/a.hcl\n"},
      {"time and mode on one path: write first",
       {{"/r/a.hcl", file("a.hcl", 1, 10)}},
       {{"/r/a.hcl", file("a.hcl", 1, 11, 0444)}},
       "FILE \"a.hcl\" WRITE [/r/a.hcl] from /r/a.hcl\n"
       "FILE \"a.hcl\" CHMOD [/r/a.hcl] from /r/a.hcl\n"},
      {"one of each group",
       {{"/r/w.hcl", file("w.hcl", 1, 10)},
        {"/r/old.hcl", file("old.hcl", 2, 20)},
        {"/r/gone.hcl", file("gone.hcl", 3, 30)}},
       {{"/r/w.hcl", file("w.hcl", 1, 11)},
        {"/r/s/old.hcl", file("old.hcl", 2, 20)},
        {"/r/new.hcl", file("new.hcl", 4, 40)}},
       "FILE \"w.hcl\" WRITE [/r/w.hcl] from /r/w.hcl\n"
       "FILE \"old.hcl\" MOVE [/r/s/old.hcl] from /r/old.hcl\n"
       "FILE \"new.hcl\" CREATE [/r/new.hcl] from \n"
       "FILE \"gone.hcl\" REMOVE [/r/gone.hcl] from /r/gone.hcl\n"},
      {"pairing needs equal time, size, mode and folder flag",
       {{"/r/a.hcl", file("a.hcl", 5, 50)}},
       {{"/r/b.hcl", file("b.hcl", 5, 50, 0600)}},
       "FILE \"b.hcl\" CREATE [/r/b.hcl] from \n"
       "FILE \"a.hcl\" REMOVE [/r/a.hcl] from /r/a.hcl\n"},
      {"a folder and a file with equal numbers do not pair",
       {{"/r/d.hcl", {"d.hcl", 5, 50, 0644, true}}},
       {{"/r/f.hcl", {"f.hcl", 5, 50, 0644, false}}},
       "FILE \"f.hcl\" CREATE [/r/f.hcl] from \n"
       "DIRECTORY \"d.hcl\" REMOVE [/r/d.hcl] from /r/d.hcl\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(describe(compare(c.before, c.after, 0)), c.want) << c.name;
}

TEST(Compare, LimitStopsAtTheFirstEvents) {
  Snapshot before{{"/r/a.hcl", file("a.hcl", 1, 10)}, {"/r/b.hcl", file("b.hcl", 1, 10)}};
  Snapshot after{
      {"/r/a.hcl", file("a.hcl", 1, 11)}, {"/r/b.hcl", file("b.hcl", 1, 11)}, {"/r/c.hcl", file("c.hcl", 1, 10)}};
  // Two writes and one creation: c.hcl has the facts a.hcl had before, but nothing was removed
  // that it could pair with.
  EXPECT_EQ(compare(before, after, 0).size(), 3u);
  EXPECT_EQ(compare(before, after, 2).size(), 2u);
  auto one = compare(before, after, 1);
  ASSERT_EQ(one.size(), 1u);
  // Writes come before creations, so the creation is what a small limit drops. Which of the two
  // writes is kept is not defined, so only the kind is checked.
  EXPECT_EQ(one[0].op, Op::Write);
}

// Two equal-looking files renamed at once each pair with exactly one partner.
TEST(Compare, EachRemovalPairsWithOneCreation) {
  // All four files have equal facts, so a.hcl may pair with c.hcl or with d.hcl, and the test
  // accepts both.
  Snapshot before{{"/r/a.hcl", file("a.hcl", 1, 10)}, {"/r/b.hcl", file("b.hcl", 1, 10)}};
  Snapshot after{{"/r/c.hcl", file("c.hcl", 1, 10)}, {"/r/d.hcl", file("d.hcl", 1, 10)}};
  auto events = compare(before, after, 0);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].op, Op::Rename);
  EXPECT_EQ(events[1].op, Op::Rename);
  // If a matched creation could be used again, both events might name the same new path.
  EXPECT_NE(events[0].path, events[1].path);
  EXPECT_NE(events[0].oldPath, events[1].oldPath);
}

}  // namespace
}  // namespace watch
