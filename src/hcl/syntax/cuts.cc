#include "hcl/syntax/cuts.h"

#include <algorithm>

namespace hcl::syntax {

std::vector<size_t> topLevelCuts(std::string_view s, size_t parts) {
  std::vector<size_t> cuts;
  if (parts < 2) return cuts;
  const size_t share = s.size() / parts;
  size_t from = share;
  while (cuts.size() + 1 < parts && from < s.size()) {
    // A line holding only "}", its line break ("\n" or "\r\n") and the
    // line before's: "\n}\n" or "\n}\r\n".
    size_t at = s.find("\n}", from == 0 ? 0 : from - 1);
    if (at == std::string_view::npos) break;
    size_t cut = at + 2;
    if (cut < s.size() && s[cut] == '\r') ++cut;
    if (cut >= s.size() || s[cut] != '\n') {
      from = at + 2;
      continue;
    }
    ++cut;
    // A run that began with a byte order mark would have it skipped, as only
    // the file's own first bytes may be one.
    if (cut < s.size() && s.compare(cut, 3, "\xEF\xBB\xBF") != 0) cuts.push_back(cut);
    from = std::max(cut, (cuts.size() + 1) * share);
  }
  return cuts;
}

}  // namespace hcl::syntax
