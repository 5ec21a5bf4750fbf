#pragma once

// The parts of binding that do not depend on the bound types: evaluating an
// attribute and the diagnostics of a value or block that does not fit.

#include <optional>
#include <string>
#include <string_view>

#include "hcl/diagnostic.h"
#include "hcl/eval/context.h"
#include "hcl/eval/value.h"
#include "hcl/pos.h"
#include "hcl/syntax/ast.h"

namespace hcl::bind::detail {

// The attribute's value, or nothing when evaluating it found errors (they
// are added to `diags`).
std::optional<Value> evaluated(const syntax::Attribute& a, const Source& src, const EvalContext* ctx,
                               Diagnostics& diags);

// "Incorrect attribute value type" at the attribute's expression, saying why.
void inappropriate(const syntax::Attribute& a, const std::string& why, const Source& src, Diagnostics& diags);

// "Duplicate <type> block": a block of a map whose key an earlier one took.
void duplicateKey(const syntax::Block& again, const syntax::Block& first, std::string_view keyLabel, const Source& src,
                  Diagnostics& diags);

}  // namespace hcl::bind::detail
