#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <span>
#include <vector>

namespace c2 {

// One run's share of a list that the runs of a file fill side by side, each
// on a thread of its own: the places [first, first + expected) of the list,
// which the runs before it leave free for it. A run that holds more items
// than expected keeps the rest in a list of its own, and one that holds
// fewer leaves places unused; settle() then moves the items together.
template <class T>
class RunShare {
 public:
  RunShare(T* first, size_t expected) : first_(first), expected_(expected) {}

  // The place of the run's next item.
  T& next() {
    const size_t at = count_++;
    return at < expected_ ? first_[at] : extra_.emplace_back();
  }

  bool exact() const { return count_ == expected_; }
  size_t count() const { return count_; }

  // Moves the run's items, in order, to the end of `out`.
  void moveTo(std::vector<T>& out) {
    std::move(first_, first_ + std::min(count_, expected_), std::back_inserter(out));
    std::move(extra_.begin(), extra_.end(), std::back_inserter(out));
  }

 private:
  T* first_;
  size_t expected_;
  size_t count_ = 0;
  std::vector<T> extra_;
};

// `list` made into the places of runs that expect `(run.*expected)` items
// each, and nothing else: one share per run, in run order.
template <class T, class Run>
std::vector<RunShare<T>> shareOut(std::vector<T>& list, std::span<const Run> runs, size_t Run::*expected) {
  size_t total = 0;
  for (const Run& r : runs) total += r.*expected;
  list.clear();
  list.resize(total);
  std::vector<RunShare<T>> shares;
  shares.reserve(runs.size());
  T* at = list.data();
  for (const Run& r : runs) {
    shares.emplace_back(at, r.*expected);
    at += r.*expected;
  }
  return shares;
}

// The items of every run together in `list`, in run order; `shareOf(r)` is
// the share of run r of `runs`. Where every run held what it expected they
// are there already, and nothing moves.
template <class T, class ShareOf>
void settle(std::vector<T>& list, size_t runs, ShareOf shareOf) {
  size_t total = 0;
  bool exact = true;
  for (size_t r = 0; r < runs; ++r) {
    total += shareOf(r).count();
    exact = exact && shareOf(r).exact();
  }
  if (exact) return;
  std::vector<T> joined;
  joined.reserve(total);
  for (size_t r = 0; r < runs; ++r) shareOf(r).moveTo(joined);
  list = std::move(joined);
}

}  // namespace c2
