#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tags {

// The distinct lower-cased texts of all given lists, in ascending byte
// order. Absent lists are skipped; nothing is trimmed.
std::vector<std::string> Merge(std::initializer_list<const std::optional<std::vector<std::string>>*> lists);

}  // namespace tags
