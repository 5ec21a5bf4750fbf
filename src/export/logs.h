#pragma once

#include <functional>
#include <string>

#include "export/print.h"

namespace hclexport {

// Where the run's messages go: its own plain lines, and the error-level
// lines of the CSV reader (bad rows).
struct Logs {
  Print print;
  std::function<void(const std::string& message)> error;
};

}  // namespace hclexport
