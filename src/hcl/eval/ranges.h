#pragma once

#include <cstdint>
#include <map>

#include "hcl/pos.h"

namespace hcl {

// Ranges of spans in one source, the same as Source::range gives. Every
// position found is remembered and the next one on the same line is counted
// on from the nearest one before it, so that many diagnostics on one very
// long line (a long chain of operators) cost time in proportion to the line,
// not to the line times the number of diagnostics.
class RangeFinder {
 public:
  explicit RangeFinder(const Source& src) : src_(src) {}

  Range range(Span span);

 private:
  Pos pos(uint32_t byte);

  const Source& src_;
  std::map<uint32_t, Pos> known_;  // by byte offset
};

}  // namespace hcl
