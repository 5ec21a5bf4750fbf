#pragma once

#include <cstddef>
#include <istream>
#include <ostream>

#include "platform/fs.h"

namespace lsp {

struct Options {
  size_t messageLimit = platform::kMaxReadBytes;  // larger messages are refused
  bool trace = false;                             // log every message's method on the log
  platform::FileSystem* fs = nullptr;             // the machine's when null
};

// Serves the language server protocol: messages from `in`, responses and
// notifications to `out` (nothing else), log lines to `log`, until `exit` or
// the end of `in`. Returns the exit status: 0 for `exit` after `shutdown`,
// 1 otherwise.
int serve(std::istream& in, std::ostream& out, std::ostream& log, const Options& options = {});

}  // namespace lsp
