#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/unicode.h"

namespace tags {

// Whether lower-casing leaves `text` as it is (so a view of it can stand for
// its lower-case form).
bool IsLower(std::string_view text);

// Adds the lower-cased form of each text of `texts` to `tags`. A text that
// lower-casing changes is handed, lower-cased, to `keep`, which returns a
// view of where it is kept; the others are added as views of themselves.
template <class Texts, class Keep>
void AddLowered(const Texts& texts, std::vector<std::string_view>& tags, Keep&& keep) {
  for (std::string_view t : texts) tags.push_back(IsLower(t) ? t : keep(base::toLower(t)));
}

// Leaves the distinct texts of `tags` in ascending byte order. Together with
// AddLowered this merges tag lists: every tag lower-cased, each once,
// nothing trimmed.
void SortUnique(std::vector<std::string_view>& tags);

}  // namespace tags
