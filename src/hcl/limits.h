#pragma once

// The reader's bounds, for callers that want to check or report them.

#include <cstddef>
#include <cstdint>
#include <limits>

#include "hcl/eval/number.h"
#include "hcl/syntax/parser.h"

// The bounds that keep the reader's time and memory in proportion to its
// input, whatever the input holds. Input beyond a bound gives a diagnostic,
// never a crash.
namespace hcl::limits {

// Files of this many bytes or more are refused (spans are 32-bit offsets).
inline constexpr size_t kMaxFileBytes = std::numeric_limits<uint32_t>::max();
// Nesting of blocks, brackets, parentheses, templates and unary operators.
inline constexpr int kMaxNesting = syntax::kMaxNesting;
// Diagnostics kept from one parse, by the scanner and by the parser each.
inline constexpr size_t kMaxDiagnostics = syntax::kMaxDiagnostics;
// Depth and steps of one evaluation, and the text its templates may build.
inline constexpr int kMaxEvalDepth = 500;
inline constexpr size_t kMaxEvalSteps = 500'000;
inline constexpr size_t kMaxTemplateBytes = size_t{64} << 20;
// Significant digits and decimal exponent of a number.
inline constexpr int kMaxNumberDigits = Number::kMaxDigits;
inline constexpr int kMaxNumberExponent = Number::kMaxExponent;

}  // namespace hcl::limits
