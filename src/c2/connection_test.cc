/*
 * Checks who owns the texts behind the views that TextStore and ConnectionMap hand out. The tests
 * let the source of a view go, by ending its scope, moving it or assigning over it, and then read
 * the view again. They also check that keys stay unique and in order.
 */
#include "c2/connection.h"

#include <gtest/gtest.h>

#include <string>

namespace c2 {
namespace {

TEST(TextStore, ViewsOutliveGrowthAndMoves) {
  TextStore kept;
  std::vector<std::string_view> views;
  {
    TextStore store;
    for (int i = 0; i < 5000; ++i) {
      std::string text = "text-" + std::to_string(i) + std::string(static_cast<size_t>(i % 37), 'x');
      views.push_back(store.keep(text));
    }
    std::vector<std::string_view> list{views[0], views[4999]};
    // Lands at index 5000, behind the 5000 single texts, and is read back as views.back() once
    // `store` is gone.
    views.push_back(store.keepList(list)[1]);
    // `store` dies at the end of this block, so the views below stay readable only if `kept` now
    // owns its memory.
    kept.take(std::move(store));
  }
  for (int i = 0; i < 5000; ++i)
    ASSERT_EQ(views[static_cast<size_t>(i)],
              "text-" + std::to_string(i) + std::string(static_cast<size_t>(i % 37), 'x'));
  EXPECT_EQ(views.back(), views[4999]);
  EXPECT_EQ(kept.keep(""), "");
}

TEST(TextStore, AMovedFromStoreIsEmptyAndKeepsInBlocksOfItsOwn) {
  TextStore store;
  std::string_view first = store.keep("first");
  TextStore moved(std::move(store));
  // The moved-from store had room left in the block that moved; writing there
  // would overwrite what `moved` hands out next.
  std::string_view again = store.keep("again");  // NOLINT(bugprone-use-after-move): the point of the test
  std::string_view second = moved.keep("second");
  EXPECT_EQ(first, "first");
  EXPECT_EQ(again, "again");
  EXPECT_EQ(second, "second");
  TextStore assigned;
  assigned = std::move(moved);
  EXPECT_EQ(moved.keep("third"), "third");  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(assigned.keep("fourth"), "fourth");
  EXPECT_EQ(second, "second");
}

TEST(ConnectionMap, ACopyKeepsWhatIsAddedToItApartFromTheOriginal) {
  ConnectionMap original;
  Connection c;
  c.Key = "k0";
  c.Server = "server-0";
  original.add(c);
  ConnectionMap copy = original;
  // The copy has no store of its own until texts() is called, which makes one here.
  EXPECT_NE(&copy.texts(), &original.texts());
  c.Key = "k1";
  c.Server = "server-1";
  copy.add(c);
  c.Key = "k2";
  c.Server = "server-2";
  original.add(c);
  ConnectionMap moved = std::move(original);
  // The move left no slots and no store, so this add builds both anew; `c` still holds k2.
  original.add(c);  // NOLINT(bugprone-use-after-move): a moved-from map is empty and usable
  ASSERT_EQ(copy.size(), 2u);
  ASSERT_EQ(moved.size(), 2u);
  ASSERT_EQ(original.size(), 1u);
  EXPECT_EQ(copy.find("k1")->Server, "server-1");
  EXPECT_EQ(copy.find("k2"), nullptr);
  EXPECT_EQ(moved.find("k2")->Server, "server-2");
  EXPECT_EQ(moved.find("k0")->Server, "server-0");
  EXPECT_EQ(original.find("k2")->Server, "server-2");
}

TEST(ConnectionMap, KeepsTheFirstOfEachKeyInOrderAndOwnsItsTexts) {
  ConnectionMap map;
  for (int i = 0; i < 3000; ++i) {
    // These strings die with each pass, so the map must copy them. At i = 1000 the key is k0
    // again: the add returns index 0 and false, and server-0 stays.
    std::string key = "k" + std::to_string(i % 1000);  // every key three times
    std::string server = "server-" + std::to_string(i);
    std::vector<std::string_view> tags{server, key};
    Connection c;
    c.Key = key;
    c.Server = server;
    c.Tags = {tags};
    auto [entry, added] = map.add(c);
    EXPECT_EQ(added, i < 1000) << i;
    EXPECT_EQ(entry, static_cast<size_t>(i % 1000)) << i;
  }
  ASSERT_EQ(map.size(), 1000u);
  const ConnectionMap copy = map;
  // Drops the map's hold on its store, leaving the copy's shared pointer to keep the texts alive.
  map = ConnectionMap();
  size_t i = 0;
  for (const Connection& c : copy) {
    std::string key = "k" + std::to_string(i), server = "server-" + std::to_string(i);
    ASSERT_EQ(c.Key, key);
    ASSERT_EQ(c.Server, server);
    ASSERT_EQ(c.Tags.size(), 2u);
    EXPECT_EQ(c.Tags[0], server);
    // Compares addresses: find must return the very entry being visited, not an equal one.
    ASSERT_EQ(copy.find(key), &c);
    ++i;
  }
  EXPECT_EQ(copy.find("k1000"), nullptr);
  // A new map has no slots at all, so find has to return before it probes.
  EXPECT_EQ(ConnectionMap().find("k0"), nullptr);
}

}  // namespace
}  // namespace c2
