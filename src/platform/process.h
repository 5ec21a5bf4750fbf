#pragma once

#include <string>

#include "base/result.h"

// The running process itself.
namespace platform {

// The current working directory.
base::Result<std::string> workingDirectory();

// Ends the process at once with `status`, from any thread: standard output
// and error are flushed, and nothing registered for a normal end runs.
[[noreturn]] void exitNow(int status);

}  // namespace platform
