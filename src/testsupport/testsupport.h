#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "testsupport/temp_dir.h"

// Helpers for tests that run the real programs: a child process with
// captured output and bounded waits (and the temporary folder to run it in).
namespace testsupport {

struct Exit {
  bool exited = false;  // false when the wait ran out
  int status = -1;      // exit status, or 128 + signal
  std::string out;
  std::string err;
};

// A running program. Destruction kills it if it still runs.
class Child {
 public:
  Child(const std::string& exe, const std::vector<std::string>& args, const std::string& cwd);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // Waits until standard output holds `text` (or the program ends, or the
  // time runs out); returns whether it was seen.
  bool waitForOutput(const std::string& text, std::chrono::milliseconds limit);
  const std::string& out() const { return out_; }
  const std::string& err() const { return err_; }

  void signal(int sig);
  // Waits for the end (killing the program when `limit` runs out).
  Exit wait(std::chrono::milliseconds limit);

 private:
  void pump(int timeoutMs);
  int pid_ = -1;
  int outFd_ = -1;
  int errFd_ = -1;
  std::string out_;
  std::string err_;
  bool reaped_ = false;
  int status_ = -1;
};

// Runs a program to its end with a bounded wait.
Exit runProgram(const std::string& exe, const std::vector<std::string>& args, const std::string& cwd,
                std::chrono::milliseconds limit = std::chrono::seconds(30));

// Replaces every "[hh:mm:ss]" of a console log with "[TT:TT:TT]".
std::string maskClock(std::string text);

// The whole content of the file at `path`; empty when it cannot be read.
std::string readFile(const std::string& path);

}  // namespace testsupport
