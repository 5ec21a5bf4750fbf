#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>

// Hand-over points without buffering between tasks. Every point belongs to a
// Hub whose one lock and wake-up they share, so a single receiver can wait
// until any of several points is ready and then take from that one.
namespace watch {

class Hub {
 public:
  std::unique_lock<std::mutex> lock() { return std::unique_lock<std::mutex>(mu_); }

  // Waits, with `lk` held, until `ready()` is true.
  template <typename Pred>
  void wait(std::unique_lock<std::mutex>& lk, Pred ready) {
    cv_.wait(lk, ready);
  }

  // Waits, with `lk` held, until `ready()` is true or `timeout` has passed;
  // returns ready(). Long waits are cut into slices so no deadline overflows
  // the clock.
  template <typename Pred>
  bool waitFor(std::unique_lock<std::mutex>& lk, std::chrono::nanoseconds timeout, Pred ready) {
    using Clock = std::chrono::steady_clock;
    constexpr auto kSlice = std::chrono::hours(1);
    auto left = timeout;
    while (!ready()) {
      if (left <= std::chrono::nanoseconds::zero()) return false;
      auto step = left < kSlice ? left : std::chrono::duration_cast<std::chrono::nanoseconds>(kSlice);
      auto start = Clock::now();
      cv_.wait_until(lk, start + step, ready);
      left -= Clock::now() - start;
    }
    return true;
  }

  // With the lock held: wakes every waiter to look again.
  void wakeAll() { cv_.notify_all(); }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
};

template <typename T>
class Handoff {
 public:
  explicit Handoff(Hub& hub) : hub_(hub) {}
  Handoff(const Handoff&) = delete;
  Handoff& operator=(const Handoff&) = delete;

  // Offers `value` and blocks until a receiver has taken it. Returns false,
  // dropping the value, when the point is shut first.
  bool send(T value) {
    auto lk = hub_.lock();
    hub_.wait(lk, [&] { return shut_ || !slot_; });
    if (shut_) return false;
    slot_ = std::move(value);
    const uint64_t ticket = ++offered_;
    hub_.wakeAll();
    hub_.wait(lk, [&] { return shut_ || taken_ >= ticket; });
    return taken_ >= ticket;
  }

  // Receiver side; the caller holds the hub's lock.
  bool readyLocked() const { return slot_.has_value(); }
  T takeLocked() {
    T v = std::move(*slot_);
    slot_.reset();
    ++taken_;
    hub_.wakeAll();
    return v;
  }

  // Blocks until a value is offered and takes it; nothing once shut.
  std::optional<T> receive() {
    auto lk = hub_.lock();
    hub_.wait(lk, [&] { return shut_ || slot_.has_value(); });
    if (!slot_) return std::nullopt;
    return takeLocked();
  }

  // Ends the point: blocked and later senders give up, a value on offer is
  // dropped. The caller holds the hub's lock.
  void shutLocked() {
    shut_ = true;
    slot_.reset();
    hub_.wakeAll();
  }

 private:
  Hub& hub_;
  std::optional<T> slot_;
  uint64_t offered_ = 0;
  uint64_t taken_ = 0;
  bool shut_ = false;
};

}  // namespace watch
