#pragma once

#include "hcl/diagnostic.h"
#include "hcl/eval/context.h"
#include "hcl/eval/value.h"
#include "hcl/pos.h"
#include "hcl/syntax/ast.h"

namespace hcl {

// The value of `e`, whose spans point into `src`, and the problems found.
// A failed part gives an unknown value, and operations on unknown values
// give unknown values without further diagnostics. `ctx` may be null.
[[nodiscard]] Diagnosed<Value> evaluate(const syntax::Expr& e, const Source& src, const EvalContext* ctx = nullptr);

}  // namespace hcl
