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
  // The order of std::string_view, deciding by the first bytes where they
  // differ, as they mostly do, without a call to compare the rest.
  auto before = [](std::string_view a, std::string_view b) {
    if (!a.empty() && !b.empty() && a[0] != b[0])
      return static_cast<unsigned char>(a[0]) < static_cast<unsigned char>(b[0]);
    return a < b;
  };
  std::sort(tags.begin(), tags.end(), before);
  tags.erase(std::unique(tags.begin(), tags.end()), tags.end());
}

}  // namespace tags
