#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace hcl {

// The edit distance between two names in characters (code points): the
// least number of single-character insertions, deletions and substitutions
// that turn one into the other.
size_t editDistance(std::string_view a, std::string_view b);

// " Did you mean "NAME"?" naming the first candidate, in the order given,
// whose edit distance to `given` is less than 3, quoted as the library's
// diagnostics quote names; empty when none is that close.
std::string suggestName(std::string_view given, const std::vector<std::string>& candidates);

}  // namespace hcl
