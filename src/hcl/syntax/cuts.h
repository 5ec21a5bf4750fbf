#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace hcl::syntax {

// Offsets at which a configuration file can likely be cut into runs of whole
// top-level items, so that each run can be parsed on its own: each is the
// start of a line that follows a line holding only "}" (as a top-level block
// ends), the first such at or after an equal share of the bytes; at most
// `parts - 1`, ascending. Only likely: inside a heredoc, a block comment, a
// multi-line template or a nested value such a line looks the same. A run
// cut there ends inside something still open, and the parser reports that
// at the end of the run; so a caller that parses every run from the file's
// start on, and finds none of them reporting anything, knows every cut was
// between top-level items.
std::vector<size_t> topLevelCuts(std::string_view bytes, size_t parts);

}  // namespace hcl::syntax
