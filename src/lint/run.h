#pragma once

#include <ostream>

#include "lint/lint_files.h"
#include <string>
#include <vector>

namespace lint {

// The linter program: `args` is the whole command line (program word
// first). Log lines go to `out`, option errors and the usage to `err`.
// `readyHeap` is told before a large load how much heap it will need.
// Returns the exit status.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, const HeapHint& readyHeap = {});

}  // namespace lint
