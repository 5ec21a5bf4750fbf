#include "tags/tags.h"

#include <algorithm>

#include "base/unicode.h"

namespace tags {

std::vector<std::string> Merge(std::initializer_list<const std::optional<std::vector<std::string>>*> lists) {
  std::vector<std::string> out;
  size_t total = 0;
  for (const auto* list : lists)
    if (list != nullptr && list->has_value()) total += (*list)->size();
  out.reserve(total);  // one allocation, not one per doubling
  for (const auto* list : lists) {
    if (list == nullptr || !list->has_value()) continue;
    for (const auto& t : **list) out.push_back(base::toLower(t));
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace tags
