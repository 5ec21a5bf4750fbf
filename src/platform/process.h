#pragma once

#include <string>
#include <vector>

#include "base/result.h"

// The running process itself.
namespace platform {

// The command-line arguments after the program's name, in UTF-8. On Windows
// they are read from the wide command line, since `argv` holds them in the
// ANSI code page.
std::vector<std::string> arguments(int argc, char** argv);

// The current working directory.
base::Result<std::string> workingDirectory();

// Ends the process at once with `status`, from any thread: standard output
// and error are flushed, and nothing registered for a normal end runs.
[[noreturn]] void exitNow(int status);

}  // namespace platform
