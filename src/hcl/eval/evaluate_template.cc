#include "hcl/eval.h"
#include "hcl/eval/evaluator.h"
#include "hcl/syntax/parser.h"

namespace hcl {

Diagnosed<Value> evaluateTemplate(std::string text, std::string filename, const EvalContext* ctx) {
  syntax::Parsed parsed = syntax::parseTemplate(std::move(text), std::move(filename));
  Diagnosed<Value> out{Value::unknown(), std::move(parsed.diags)};
  // A tree with mistakes would mostly repeat them as evaluation errors.
  if (out.diags.hasErrors() || !parsed.file->expr) return out;
  out.value = evaluate(*parsed.file->expr, *parsed.file->source, ctx, out.diags);
  return out;
}

}  // namespace hcl
