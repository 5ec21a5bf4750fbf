/*
 * Turns diagnostics into a short text, the first in full and the rest as a count, and tells
 * whether an error is among them.
 */
#include "hcl/diagnostic.h"

#include "base/quote.h"

namespace hcl {

std::string Diagnostic::text() const {
  std::string out;
  if (subject) out = subject->text() + ": ";
  out += summary;
  out += "; ";
  out += detail;
  return out;
}

bool Diagnostics::hasErrors() const {
  for (const auto& d : list_)
    if (d.severity == Severity::Error) return true;
  return false;
}

std::string Diagnostics::text() const {
  if (list_.empty()) return "no diagnostics";
  std::string out = list_[0].text();
  // Three diagnostics give the first one's text and ", and 2 other diagnostic(s)".
  if (list_.size() > 1) out += ", and " + std::to_string(list_.size() - 1) + " other diagnostic(s)";
  return out;
}

std::string quotedName(std::string_view name) { return base::quote(name, base::Escape::Nothing); }

}  // namespace hcl
