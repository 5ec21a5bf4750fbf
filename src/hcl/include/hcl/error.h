#pragma once

#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace hcl {

// A failed step: a chain of lower-case step words (outermost first) and the
// innermost message. Its text reads "word: word: message".
class Error {
 public:
  Error() = default;
  explicit Error(std::string message, std::error_code code = {}) : message_(std::move(message)), code_(code) {}

  // Returns this error with `step` put in front of the chain.
  [[nodiscard]] Error wrap(std::string_view step) const& {
    Error e = *this;
    e.steps_.insert(e.steps_.begin(), std::string(step));
    return e;
  }
  [[nodiscard]] Error wrap(std::string_view step) && {
    steps_.insert(steps_.begin(), std::string(step));
    return std::move(*this);
  }

  [[nodiscard]] std::string text() const {
    std::string out;
    for (const auto& s : steps_) {
      out += s;
      out += ": ";
    }
    out += message_;
    return out;
  }

  const std::string& message() const { return message_; }
  const std::vector<std::string>& steps() const { return steps_; }
  // The system's reason, when the innermost failure came from the system.
  std::error_code code() const { return code_; }
  bool notFound() const { return code_ == std::errc::no_such_file_or_directory; }
  // The system operation that failed ("open", "read", "lstat", ...), set by
  // the file system that made the error; empty for any other error. Tells a
  // file that could not be opened from one that could not be read.
  const std::string& operation() const { return operation_; }
  [[nodiscard]] Error withOperation(std::string_view op) && {
    operation_ = std::string(op);
    return std::move(*this);
  }

 private:
  std::vector<std::string> steps_;
  std::string message_;
  std::error_code code_;
  std::string operation_;
};

}  // namespace hcl
