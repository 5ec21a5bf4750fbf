#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace c2 {

// The machine's cores (asked once; at least 1).
unsigned cores();

// Threads that run work(t) for every t in [1, count()] beside the thread that
// makes this one, taken from a budget shared by the whole process: all
// parallel work, nested or not, holds at most cores() - 1 threads beside the
// threads that started it. count() may be below what was wanted (none when
// the budget is spent); the caller does the rest. Every thread has begun
// when the constructor returns; joined when this ends.
class Helpers {
 public:
  Helpers(unsigned wanted, std::function<void(unsigned t)> work);
  ~Helpers();
  Helpers(const Helpers&) = delete;
  Helpers& operator=(const Helpers&) = delete;

  unsigned count() const { return static_cast<unsigned>(threads_.size()); }

 private:
  std::function<void(unsigned t)> work_;
  std::mutex mutex_;
  std::condition_variable begun_;
  unsigned running_ = 0;
  std::vector<std::thread> threads_;
};

// Calls work(t) once for every t in [0, wanted), returning when all calls are
// done. Calls run side by side on Helpers; work that gets no thread of its
// own runs on the calling thread, after work(0), in order; so work(0) always
// runs on the calling thread, first.
void runInParallel(unsigned wanted, const std::function<void(unsigned t)>& work);

}  // namespace c2
