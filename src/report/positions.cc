/*
 * Maps byte offsets in the rewritten text to places in the file on disk. The constructor records
 * the odd backslash runs in ascending order, which original needs for its binary search; position
 * and region build on original.
 */
#include "report/positions.h"

#include <algorithm>

namespace report {

FilePositions::FilePositions(std::string bytes) : source_("", std::move(bytes)) {
  const std::string& text = source_.bytes();
  uint32_t added = 0;
  size_t i = text.find('\\');
  while (i != std::string::npos) {
    size_t j = i;
    while (j < text.size() && text[j] == '\\') ++j;
    if ((j - i) % 2 == 1) {
      // Each earlier odd run has moved this one by a byte, so its rewritten start is its disk
      // offset plus added.
      runs_.push_back({static_cast<uint32_t>(i) + added, static_cast<uint32_t>(i), static_cast<uint32_t>(j - i)});
      ++added;
    }
    i = text.find('\\', j);
  }
}

uint32_t FilePositions::original(uint32_t rewritten) const {
  auto after = std::upper_bound(runs_.begin(), runs_.end(), rewritten,
                                [](uint32_t at, const Run& r) { return at < r.rewritten; });
  uint32_t out = rewritten;
  if (after != runs_.begin()) {
    const Run& r = *(after - 1);
    uint32_t into = rewritten - r.rewritten;
    uint32_t shift = static_cast<uint32_t>(after - runs_.begin());  // one byte per run so far
    // For a\b the run is {1, 1, 1}: offset 3 is 2 into it, past its length, so it maps to 3 - 1 =
    // 2, the b.
    out = into <= r.length ? r.original + into : rewritten - shift;
  }
  return std::min<uint32_t>(out, static_cast<uint32_t>(source_.bytes().size()));
}

Position FilePositions::position(uint32_t rewritten) const {
  uint32_t at = original(rewritten);
  hcl::Pos p = source_.pos(at);
  Position out{p.line, p.column, source_.codePointColumn(at)};
  // Editors do not show a byte-order mark, so line 1 counts from after it.
  if (p.line == 1 && source_.bytes().starts_with("\xEF\xBB\xBF")) {
    const uint32_t mark = at >= 3 ? 1 : 0;
    out.column = std::max<uint32_t>(1, out.column - mark);
    out.codePointColumn = std::max<uint32_t>(1, out.codePointColumn - mark);
  }
  return out;
}

Region FilePositions::region(uint32_t start, uint32_t end) const {
  // An end before the start gives an empty region at the start.
  Region r{position(start), position(std::max(start, end))};
  return r;
}

}  // namespace report
