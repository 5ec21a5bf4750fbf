#pragma once

#include <functional>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "platform/fs.h"

// hclfmt: server files in the canonical layout.
namespace hclfmt {

// The program: `args` is the whole command line (program word first).
// Without paths it formats `in` to `out`; a path names a file, or a folder
// whose .hcl files below it are taken in the linter's walk order. Modes:
// none prints the formatted text, -w rewrites the files that change, -check
// lists them, -diff shows their changes; -version prints the name and
// version alone. Problems go to `err`. Returns the
// exit status: 0, 1 when -check found a file to change, 2 for a usage
// error, a path that cannot be read or a file with syntax errors.
// `readyHeap`, when given, is told about how many bytes of heap formatting
// a large file is about to need, so that the program may ready its heap.
int run(const std::vector<std::string>& args, platform::FileSystem& fs, std::istream& in, std::ostream& out,
        std::ostream& err, const std::function<void(size_t bytes)>& readyHeap = {});

}  // namespace hclfmt
