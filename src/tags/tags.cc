#include "tags/tags.h"

#include <algorithm>

namespace tags {

bool IsLower(std::string_view text) {
  bool ascii = true;
  for (char c : text) {
    if (c >= 'A' && c <= 'Z') return false;
    if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
  }
  return ascii || base::toLower(text) == text;
}

void SortUnique(std::vector<std::string_view>& tags) {
  std::sort(tags.begin(), tags.end());
  tags.erase(std::unique(tags.begin(), tags.end()), tags.end());
}

}  // namespace tags
