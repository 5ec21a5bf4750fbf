#pragma once

// For the function tests: an expression parsed and evaluated as a user's
// program would, shown as its value then " | " and each diagnostic.

#include <string>

#include "hcl/eval.h"
#include "hcl/parse.h"

namespace hcl::functions::testing {

inline std::string evaluatedText(const std::string& text, const EvalContext& ctx, const std::string& filename) {
  Parsed parsed = parseExpression(text, filename);
  if (parsed.diags.hasErrors()) return "parse: " + parsed.diags.text();
  Diagnosed<Value> v = evaluate(*parsed.file->expr, *parsed.file->source, &ctx);
  std::string out = v.value.describe();
  for (const Diagnostic& d : v.diags) out += " | " + d.text();
  return out;
}

}  // namespace hcl::functions::testing
