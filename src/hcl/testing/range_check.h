#pragma once

// For tests: whether the ranges of diagnostics are the ones a fresh source
// over the same bytes gives, whatever positions were asked for before.

#include <string>
#include <string_view>

#include "hcl/diagnostic.h"

namespace hcl::test {

// One line per diagnostic whose range differs; empty when all agree.
inline std::string rangeMismatches(const Diagnostics& diags, std::string_view bytes) {
  std::string out;
  for (const Diagnostic& d : diags) {
    if (!d.subject) continue;
    Range want = Source(d.subject->filename, std::string(bytes)).range(d.subject->start.byte, d.subject->end.byte);
    if (want != *d.subject)
      out += "\nrange of " + d.summary + ": " + d.subject->text() + ", from scratch " + want.text();
  }
  return out;
}

}  // namespace hcl::test
