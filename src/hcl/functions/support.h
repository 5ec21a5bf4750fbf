#pragma once

#include <string>
#include <string_view>

#include "base/quote.h"
#include "hcl/eval/context.h"
#include "hcl/result.h"

// Shorthands the function groups share (not installed).
namespace hcl::functions::detail {

inline hcl::Fail fail(std::string message) { return hcl::Fail(hcl::Error(std::move(message))); }

// A name or text in a function's message, quoted as diagnostics quote.
inline std::string quoted(std::string_view s) { return base::quote(s, base::Escape::Nothing); }

// A parameter that takes null too.
inline Param nullable(Param p) {
  p.allowNull = true;
  return p;
}

// The value as an int64 when it is a whole number, else an error naming `what`.
hcl::Result<int64_t> wholeNumber(const Value& v, std::string_view what);

}  // namespace hcl::functions::detail
