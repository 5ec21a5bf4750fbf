#pragma once

#include "hcl/pos.h"

namespace hcl::syntax {

// Turns byte spans into ranges for diagnostics. Positions asked for in
// increasing order are found by counting on from the previous one, so many
// diagnostics on one very long line cost time in proportion to the line,
// not to the line times the number of diagnostics.
class Locator {
 public:
  explicit Locator(const Source& src) : src_(src) {}

  Range range(Span span);

 private:
  Pos pos(uint32_t byte);

  const Source& src_;
  Pos last_;  // the last position handed out
};

}  // namespace hcl::syntax
