/*
 * Turns byte offsets into positions and remembers them in known_, so that a later offset on the
 * same line only needs the characters since the nearest earlier position counted. Where that
 * cannot be done, src_ works the position out.
 */
#include "hcl/eval/ranges.h"

#include "base/unicode.h"

namespace hcl {

Range RangeFinder::range(Span span) {
  Range r;
  r.filename = src_.filename();
  r.start = pos(span.start);
  r.end = pos(span.end);
  return r;
}

Pos RangeFinder::pos(uint32_t byte) {
  std::string_view bytes = src_.bytes();
  if (byte > bytes.size()) byte = static_cast<uint32_t>(bytes.size());
  // upper_bound finds the first remembered offset beyond byte, so the entry before it is the
  // nearest at or below.
  auto it = known_.upper_bound(byte);
  if (it != known_.begin()) {
    const Pos& from = std::prev(it)->second;
    std::string_view gap = bytes.substr(from.byte, byte - from.byte);
    // Counting on is only sound where a grapheme cluster surely begins: at
    // a line start, or between two ASCII characters.
    bool clusterStart = from.column == 1 || (from.byte < bytes.size() &&
                                             static_cast<unsigned char>(bytes[from.byte - 1]) < 0x80 &&
                                             static_cast<unsigned char>(bytes[from.byte]) < 0x80);
    // Only the column is advanced, so the gap must not cross a line.
    if (clusterStart && gap.find('\n') == std::string_view::npos) {
      Pos p = from;
      p.column += static_cast<uint32_t>(base::graphemeCount(gap));
      p.byte = byte;
      known_.emplace(byte, p);
      return p;
    }
  }
  Pos p = src_.pos(byte);
  known_.emplace(byte, p);
  return p;
}

}  // namespace hcl
