#pragma once

#include <string>
#include <string_view>

namespace hclfmt {

// A unified diff ("--- a/PATH", "+++ b/PATH", hunks with three lines of
// context) from `before` to `after`, two texts with the same number of
// lines where line i of one stands for line i of the other, as formatting
// leaves them. Empty when they are equal. A last line without a line break
// is followed by "\ No newline at end of file".
std::string unifiedDiff(std::string_view path, std::string_view before, std::string_view after);

}  // namespace hclfmt
