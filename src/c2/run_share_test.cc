/*
 * Drives shareOut, RunShare::next and settle in the order a decoder would: lay out the places,
 * fill them run by run, then join them. Each case compares the final order and whether the list's
 * storage was replaced.
 */
#include "c2/run_share.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace c2 {
namespace {

struct Shape {
  size_t items = 0;
};

TEST(RunShare, RunsFillTheirPlacesAndOnlyAnInexactRunMovesTheList) {
  struct Case {
    const char* name;
    std::vector<size_t> expected;  // per run, as its lines say
    std::vector<size_t> held;      // per run, as decoded
  };
  // In the fourth row 5 places are laid out for 6 items: run 1 keeps its third item aside, and run
  // 2 both of its own.
  const Case cases[] = {
      {"every run as expected", {3, 0, 2}, {3, 0, 2}},
      {"a run holds fewer", {3, 2, 2}, {3, 1, 2}},
      {"a run holds more", {1, 2, 0}, {1, 4, 0}},
      {"fewer, more and none expected", {2, 2, 0, 1}, {0, 3, 2, 1}},
      {"nothing at all", {0, 0}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Shape> runs;
    for (size_t n : c.expected) runs.push_back({n});
    // The old item must vanish, as shareOut clears the list first.
    std::vector<std::string> list{"left over"};
    std::vector<RunShare<std::string>> shares = shareOut(list, std::span<const Shape>(runs), &Shape::items);
    ASSERT_EQ(shares.size(), runs.size());
    // Read after shareOut, whose resize may itself reallocate.
    const std::string* placed = list.data();
    // Later runs first, as threads may finish in any order.
    std::string want;
    for (size_t r = runs.size(); r-- > 0;) {
      for (size_t i = 0; i < c.held[r]; ++i) shares[r].next() = std::to_string(r) + "." + std::to_string(i);
    }
    for (size_t r = 0; r < runs.size(); ++r)
      for (size_t i = 0; i < c.held[r]; ++i) want += std::to_string(r) + "." + std::to_string(i) + " ";
    // The reference return type avoids copying a share at each call.
    settle(
        list, shares.size(), [&](size_t r) -> auto& { return shares[r]; });
    std::string got;
    for (const std::string& s : list) got += s + " ";
    EXPECT_EQ(got, want);
    EXPECT_EQ(list.data() == placed, c.expected == c.held) << "the list moved only when a run was not exact";
  }
}

}  // namespace
}  // namespace c2
