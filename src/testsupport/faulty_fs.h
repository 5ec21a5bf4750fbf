#pragma once

#include <atomic>
#include <string>
#include <system_error>
#include <vector>

#include "platform/fs.h"

// A file system for fault-injection tests: it hands every call to another
// file system, except the calls a test told it to fail, and can show a real
// folder tree under another name (so that a program looking beside its own
// executable finds a temporary tree instead).
namespace testsupport {

class FaultyFileSystem final : public platform::FileSystem {
 public:
  enum class Op { ReadFile, WriteFile, MkdirAll, Lstat, ReadDir };

  // One refusal: calls of `op` on `path` or on anything below it fail with
  // the error "<word> <path>: <reason of code>", the way the real file
  // system words that failure. A refused write changes nothing, as the
  // atomic write promises for every failure.
  struct Fault {
    Op op;
    std::string path;
    std::string word;  // "open", "read", "write", "mkdir", "lstat"
    std::errc code;
  };

  explicit FaultyFileSystem(platform::FileSystem& inner) : inner_(inner) {}

  // Paths at or below `from` reach the inner file system at or below `to`;
  // paths in the inner file system's errors are turned back.
  void redirect(std::string from, std::string to);

  void add(Fault fault) { faults_.push_back(std::move(fault)); }
  void clear() { faults_.clear(); }

  // How many calls a fault refused so far.
  int refused() const { return refused_.load(); }

  base::Result<std::string> readFile(const std::string& path) override;
  base::Status writeFileAtomic(const std::string& path, std::string_view data, uint32_t perm) override;
  base::Status mkdirAll(const std::string& path, uint32_t perm) override;
  base::Result<platform::FileInfo> lstat(const std::string& path) override;
  base::Result<platform::FileInfo> stat(const std::string& path) override;
  base::Status checkWritable(const std::string& path) override;
  base::Result<std::vector<platform::FileInfo>> readDir(const std::string& path) override;

 private:
  const Fault* match(Op op, const std::string& path) const;
  base::Error refusal(const Fault& f, const std::string& path);
  std::string inward(const std::string& path) const;
  base::Error outward(const base::Error& err) const;

  platform::FileSystem& inner_;
  std::string from_;
  std::string to_;
  std::vector<Fault> faults_;
  std::atomic<int> refused_{0};  // the walk and the reading threads may both be refused
};

}  // namespace testsupport
