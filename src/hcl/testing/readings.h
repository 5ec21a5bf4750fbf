#pragma once

#include <string>

// Two readings of one file, for the language suite and the fuzz target that
// compare them. Each gives one text: "== tree" and the syntax tree dump,
// "== values" and the value of every attribute evaluated without variables
// or functions (laid out as the dump lays out bodies), "== diagnostics" and
// every diagnostic of the parse, then of the evaluation, one a line.
namespace hcl::test {

// The file parsed whole, then evaluated.
std::string whole(const std::string& bytes, const std::string& filename);

// The file parsed with a block sink: each top-level block is dumped and
// evaluated while its tree lives, and the pieces are put in the order of the
// whole reading (top-level attributes first, then blocks in file order).
std::string streamed(const std::string& bytes, const std::string& filename);

// The file parsed whole with the parser's shortcut for plain blocks and
// without it: empty when both give the same tree (every node and span), the
// same diagnostics and the same memory held; otherwise both readings, to
// compare. `taken` (when given) is set to the blocks that took the shortcut.
std::string shortcutDifference(const std::string& bytes, const std::string& filename, size_t* taken = nullptr);

}  // namespace hcl::test
