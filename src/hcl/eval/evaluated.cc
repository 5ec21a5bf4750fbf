/*
 * Gives evaluation problems back beside the value instead of in a caller's list.
 */
#include "hcl/eval/evaluate.h"
#include "hcl/eval/evaluator.h"

namespace hcl {

Diagnosed<Value> evaluate(const syntax::Expr& e, const Source& src, const EvalContext* ctx) {
  Diagnosed<Value> out;
  out.value = evaluate(e, src, ctx, out.diags);
  return out;
}

}  // namespace hcl
