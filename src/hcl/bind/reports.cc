/*
 * Evaluates attribute expressions and words binding errors, adding what is found to the caller's
 * `diags`.
 */
#include "hcl/bind/reports.h"

#include "base/quote.h"
#include "hcl/eval/evaluate.h"

namespace hcl::bind::detail {

std::optional<Value> evaluated(const syntax::Attribute& a, const Source& src, const EvalContext* ctx,
                               Diagnostics& diags) {
  Diagnosed<Value> v = evaluate(*a.expr, src, ctx);
  // Appended before the error test, so that diagnostics short of an error reach the caller even
  // when a value is returned.
  diags.append(v.diags);
  if (v.diags.hasErrors()) return std::nullopt;
  return std::move(v.value);
}

void inappropriate(const syntax::Attribute& a, const std::string& why, const Source& src, Diagnostics& diags) {
  diags.error(src.range(a.expr->span), "Incorrect attribute value type",
              "Inappropriate value for attribute " + base::quote(a.name) + ": " + why + ".");
}

// `again` must have at least one label, since its first is quoted in the message; the error is
// placed at `again`, and only its text points back to `first`.
void duplicateKey(const syntax::Block& again, const syntax::Block& first, std::string_view keyLabel, const Source& src,
                  Diagnostics& diags) {
  const std::string type(again.type);
  diags.error(src.range(again.defSpan()), "Duplicate " + type + " block",
              "Only one " + type + " block with the " + std::string(keyLabel) + " " + base::quote(again.labels[0]) +
                  " is allowed. Another was defined at " + src.range(first.defSpan()).text() + ".");
}

}  // namespace hcl::bind::detail
