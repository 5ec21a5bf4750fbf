#pragma once

// The reader's bounds, for callers that want to check or report them.

#include <cstddef>
#include <cstdint>
#include <limits>

// The bounds that keep the reader's time and memory in proportion to its
// input, whatever the input holds. Input beyond a bound gives a diagnostic,
// never a crash.
namespace hcl::limits {

// Files of this many bytes or more are refused (spans are 32-bit offsets).
inline constexpr size_t kMaxFileBytes = std::numeric_limits<uint32_t>::max();
// Nesting of blocks, brackets, parentheses, templates and unary operators;
// deeper is refused with a diagnostic, so that hostile input cannot exhaust
// the stack.
inline constexpr int kMaxNesting = 1000;
// The syntax tree that a parse holds at one time (its nodes, and what the
// parser keeps aside while it reads a template or a list) may take at most
// kTreeBytesBase plus kTreeBytesPerByte times the file's size; a file that
// needs more is refused with one diagnostic and the rest is not read. A
// streamed parse drops each top-level block's tree once it is handed over.
inline constexpr size_t kTreeBytesBase = size_t{12} << 20;
inline constexpr size_t kTreeBytesPerByte = 7;
// Diagnostics kept from one parse, by the scanner and by the parser each;
// the rest only cost time to build and memory to hold.
inline constexpr size_t kMaxDiagnostics = 1000;
// Depth and steps of one evaluation, and the text its templates may build.
inline constexpr int kMaxEvalDepth = 500;
inline constexpr size_t kMaxEvalSteps = 500'000;
inline constexpr size_t kMaxTemplateBytes = size_t{64} << 20;
// Significant digits and decimal exponent of a number.
inline constexpr int kMaxNumberDigits = 100;
inline constexpr int kMaxNumberExponent = 10000;

}  // namespace hcl::limits
