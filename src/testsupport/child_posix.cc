/*
 * Starts a program with fork and execv and gathers its standard output and error through two pipes
 * until it ends or a time limit passes. The parent keeps the read ends; pump moves what has
 * arrived into out_ and err_, and both waitForOutput and wait keep calling it, so that the child
 * does not stall on a full pipe. Once reaped_ is set, the pid is not signalled again, since the
 * system may have given it to another process.
 */
#include "testsupport/testsupport.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace testsupport {

Child::Child(const std::string& exe, const std::vector<std::string>& args, const std::string& cwd) {
  int out[2], err[2];
  // O_CLOEXEC closes these descriptors at execv, while the copies dup2 makes as 1 and 2 stay open.
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    int devnull = ::open("/dev/null", O_RDONLY);
    if (devnull >= 0) ::dup2(devnull, 0);
    // A bad folder shows up in wait as status 126, a program that cannot be executed as 127.
    if (::chdir(cwd.c_str()) != 0) ::_exit(126);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(exe.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(exe.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  outFd_ = out[0];
  errFd_ = err[0];
}

Child::~Child() {
  if (!reaped_ && pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (outFd_ >= 0) ::close(outFd_);
  if (errFd_ >= 0) ::close(errFd_);
}

void Child::pump(int timeoutMs) {
  // poll skips a negative descriptor, so a stream already closed needs no special case.
  pollfd fds[2] = {{outFd_, POLLIN, 0}, {errFd_, POLLIN, 0}};
  int n = ::poll(fds, 2, timeoutMs);
  if (n <= 0) return;
  char buf[65536];
  for (int i = 0; i < 2; ++i) {
    // A hang-up must lead to a read as well: the read returning 0 is what closes the descriptor.
    if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
    ssize_t r = ::read(fds[i].fd, buf, sizeof buf);
    if (r > 0) {
      (i == 0 ? out_ : err_).append(buf, static_cast<size_t>(r));
    } else if (r == 0 || (r < 0 && errno != EINTR && errno != EAGAIN)) {
      ::close(fds[i].fd);
      (i == 0 ? outFd_ : errFd_) = -1;
    }
  }
}

// Searches everything gathered so far, so text printed before the call counts too.
bool Child::waitForOutput(const std::string& text, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (out_.find(text) == std::string::npos) {
    if (outFd_ < 0 && errFd_ < 0) return false;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    if (outFd_ < 0) {
      // Only standard error is open: keep draining it.
      pump(static_cast<int>(std::min<long>(left.count(), 50)));
      if (outFd_ < 0 && errFd_ < 0) return out_.find(text) != std::string::npos;
      continue;
    }
    pump(static_cast<int>(std::min<long>(left.count(), 50)));
  }
  return true;
}

void Child::signal(int sig) {
  if (!reaped_ && pid_ > 0) ::kill(pid_, sig);
}

// After the child is reaped, the pipes are drained for at most 200 rounds of up to 10 ms, about
// two seconds, because a grandchild may still hold a write end open.
Exit Child::wait(std::chrono::milliseconds limit) {
  Exit e;
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!reaped_) {
    int status = 0;
    pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      reaped_ = true;
      // A child ended by signal 15 gives 128 + 15 = 143, as in a shell.
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      e.exited = true;
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      reaped_ = true;
      // `exited` stays false here, which tells a time-out from a child that ended by itself.
      status_ = 128 + SIGKILL;
      break;
    }
    pump(20);
  }
  // Drain what is left in the pipes.
  for (int i = 0; i < 200 && (outFd_ >= 0 || errFd_ >= 0); ++i) pump(10);
  e.status = status_;
  e.out = out_;
  e.err = err_;
  return e;
}

Exit runProgram(const std::string& exe, const std::vector<std::string>& args, const std::string& cwd,
                std::chrono::milliseconds limit) {
  Child c(exe, args, cwd);
  return c.wait(limit);
}

}  // namespace testsupport
