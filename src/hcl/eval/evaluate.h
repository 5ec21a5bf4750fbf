#pragma once

#include "hcl/diagnostic.h"
#include "hcl/eval/context.h"
#include "hcl/eval/value.h"
#include "hcl/pos.h"
#include "hcl/syntax/ast.h"

namespace hcl {

// The value of `e`, whose spans point into `src`; problems go to `diags`.
// A failed part gives an unknown value, and operations on unknown values
// give unknown values without further diagnostics. `ctx` may be null.
Value evaluate(const syntax::Expr& e, const Source& src, const EvalContext* ctx, Diagnostics& diags);

}  // namespace hcl
