#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "hcl/pos.h"

namespace hcl::syntax {

// A mistake inside a literal run, located in the source.
struct LiteralProblem {
  Span span;
  std::string detail;  // the summary is always "Invalid escape sequence"
};

// Appends the value of a quoted template's literal run `raw` (found at byte
// `offset` of the source) to `out`: backslash escapes, "$${" and "%%{".
void unescapeQuoted(std::string_view raw, uint32_t offset, std::string& out, std::vector<LiteralProblem>& problems);

// Appends the value of a heredoc's literal run to `out`: only "$${" and
// "%%{" are escapes there.
void unescapeHeredoc(std::string_view raw, std::string& out);

// Whether `text` is a number literal: digits, an optional fraction and an
// optional exponent.
bool validNumber(std::string_view text);

}  // namespace hcl::syntax
