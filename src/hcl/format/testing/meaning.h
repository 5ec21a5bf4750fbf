#pragma once

#include <string>

// What formatting must keep, checked on one file, for the tests over the
// repository's files and a fuzz target.
namespace hcl::formatting {

// Checks that the pieces of `bytes` put together give `bytes` again; that
// a file with syntax errors comes back untouched; that otherwise the
// formatted file reads as the same tree with the same values and as many
// diagnostics, and that formatting it again changes nothing. Returns what
// went wrong, or an empty text.
std::string meaningKept(const std::string& bytes);

}  // namespace hcl::formatting
