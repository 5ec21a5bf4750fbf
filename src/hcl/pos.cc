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
  if (lineStarts_.empty()) {
    lineStarts_.push_back(0);
    // A line ends at "\n" (a "\r\n" pair ends with its "\n").
    for (size_t i = 0; i < bytes_.size(); ++i)
      if (bytes_[i] == '\n') lineStarts_.push_back(static_cast<uint32_t>(i + 1));
  }
  if (byte > bytes_.size()) byte = static_cast<uint32_t>(bytes_.size());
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
