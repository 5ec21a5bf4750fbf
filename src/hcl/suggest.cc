#include "hcl/suggest.h"

#include <algorithm>
#include <cstdint>

#include "base/quote.h"
#include "base/unicode.h"

namespace hcl {
namespace {

std::vector<int32_t> codePoints(std::string_view s) {
  std::vector<int32_t> out;
  while (!s.empty()) {
    size_t n = 0;
    int32_t cp = base::decodeRune(s, &n);
    // An invalid byte counts as one character of its own.
    out.push_back(cp < 0 ? -1 - static_cast<unsigned char>(s[0]) : cp);
    s.remove_prefix(n);
  }
  return out;
}

}  // namespace

size_t editDistance(std::string_view a, std::string_view b) {
  std::vector<int32_t> x = codePoints(a), y = codePoints(b);
  // One row of the distance table at a time.
  std::vector<size_t> row(y.size() + 1);
  for (size_t j = 0; j <= y.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= x.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= y.size(); ++j) {
      size_t above = row[j];
      row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (x[i - 1] == y[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[y.size()];
}

std::string suggestName(std::string_view given, const std::vector<std::string>& candidates) {
  size_t givenLength = base::runeCount(given);
  for (const auto& c : candidates) {
    // Names whose lengths differ by 3 or more cannot be close; skip the table.
    size_t length = base::runeCount(c);
    if ((length > givenLength ? length - givenLength : givenLength - length) >= 3) continue;
    if (editDistance(given, c) < 3) return " Did you mean " + base::quote(c, base::Escape::Nothing) + "?";
  }
  return "";
}

}  // namespace hcl
