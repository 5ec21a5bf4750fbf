#include "hcl/pos.h"

#include <algorithm>

#include "base/unicode.h"

namespace hcl {

std::string Range::text() const {
  std::string out = filename;
  out += ':' + std::to_string(start.line) + ',' + std::to_string(start.column) + '-';
  if (start.line != end.line) out += std::to_string(end.line) + ',';
  out += std::to_string(end.column);
  return out;
}

Source::Source(std::string filename, std::string_view bytes)
    : filename_(std::move(filename)), bytes_(bytes) {}

Pos Source::pos(uint32_t byte) const {
  if (byte > bytes_.size()) byte = static_cast<uint32_t>(bytes_.size());
  auto it = known_.upper_bound(byte);
  if (it != known_.begin()) {
    const Pos& from = std::prev(it)->second;
    if (from.byte == byte) return from;
    std::string_view gap = bytes_.substr(from.byte, byte - from.byte);
    if (gap.find('\n') == std::string_view::npos) {
      // Counting on is only sound from where a grapheme cluster surely
      // begins; `from` may sit inside one (after a base letter, before its
      // combining mark), so step back to such a place first.
      uint32_t sure = from.byte;
      while (!clusterSurelyStartsAt(sure)) --sure;
      Pos p = from;
      p.column = static_cast<uint32_t>(from.column - base::graphemeCount(bytes_.substr(sure, from.byte - sure)) +
                                       base::graphemeCount(bytes_.substr(sure, byte - sure)));
      p.byte = byte;
      known_.emplace(byte, p);
      return p;
    }
  }
  Pos p = fromLineStart(byte);
  known_.emplace(byte, p);
  return p;
}

// True at the start of the text and of a line, and between two ASCII
// characters other than a CR LF pair: no rule of grapheme clustering joins
// those, and none looks further back than the character before.
bool Source::clusterSurelyStartsAt(uint32_t byte) const {
  if (byte == 0 || bytes_[byte - 1] == '\n') return true;
  if (byte >= bytes_.size()) return false;
  auto before = static_cast<unsigned char>(bytes_[byte - 1]);
  auto at = static_cast<unsigned char>(bytes_[byte]);
  return before < 0x80 && at < 0x80 && !(before == '\r' && at == '\n');
}

Pos Source::fromLineStart(uint32_t byte) const {
  if (lineStarts_.empty()) {
    lineStarts_.push_back(0);
    // A line ends at "\n" (a "\r\n" pair ends with its "\n").
    for (size_t i = 0; i < bytes_.size(); ++i)
      if (bytes_[i] == '\n') lineStarts_.push_back(static_cast<uint32_t>(i + 1));
  }
  auto it = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), byte);
  size_t line = static_cast<size_t>(it - lineStarts_.begin());  // 1-based
  uint32_t start = lineStarts_[line - 1];
  Pos p;
  p.line = static_cast<uint32_t>(line);
  p.column = static_cast<uint32_t>(base::graphemeCount(bytes_.substr(start, byte - start)) + 1);
  p.byte = byte;
  return p;
}

Range Source::range(Span span) const {
  Range r;
  r.filename = filename_;
  r.start = pos(span.start);
  r.end = pos(span.end);
  return r;
}

}  // namespace hcl
