#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace lint {

// The linter program: `args` is the whole command line (program word
// first). Log lines go to `out`, option errors and the usage to `err`.
// Returns the exit status.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace lint
