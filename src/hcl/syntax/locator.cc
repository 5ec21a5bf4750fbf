/*
 * Turns byte offsets into lines and columns by counting on from the last position found. An offset
 * before that one goes to Source::pos instead, whose answer becomes the new starting point.
 */
#include "hcl/syntax/locator.h"

#include <algorithm>

#include "base/unicode.h"

namespace hcl::syntax {

Range Locator::range(Span span) {
  Range r;
  r.filename = src_.filename();
  r.start = pos(span.start);
  r.end = pos(span.end);
  return r;
}

Pos Locator::pos(uint32_t byte) {
  std::string_view bytes = src_.bytes();
  // An offset past the end is read as the end.
  if (byte > bytes.size()) byte = static_cast<uint32_t>(bytes.size());
  if (byte < last_.byte) {
    last_ = src_.pos(byte);
    return last_;
  }
  std::string_view gap = bytes.substr(last_.byte, byte - last_.byte);
  size_t lastBreak = gap.rfind('\n');
  if (lastBreak == std::string_view::npos) {
    last_.column += static_cast<uint32_t>(base::graphemeCount(gap));
  } else {
    last_.line += static_cast<uint32_t>(std::count(gap.begin(), gap.end(), '\n'));
    uint32_t lineStart = last_.byte + static_cast<uint32_t>(lastBreak) + 1;
    // After a line break the column starts afresh at 1: with the last break at byte 9 and `byte`
    // 13, it is the number of graphemes in bytes 10 to 12, plus 1.
    last_.column = static_cast<uint32_t>(base::graphemeCount(bytes.substr(lineStart, byte - lineStart)) + 1);
  }
  last_.byte = byte;
  return last_;
}

}  // namespace hcl::syntax
