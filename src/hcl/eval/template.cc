/*
 * Builds the value of a string template by evaluating its parts, converting each result to text
 * and joining the pieces in source order. A conditional part yields the value of one branch, a
 * loop part the joined text of its iterations, and the pieces inside them are evaluated through
 * eval in turn. All text appended here is first counted against one running total in the
 * evaluator. When the text cannot be settled, the result is an unknown string, so evaluation
 * around it can carry on.
 */
#include "hcl/eval/convert.h"
#include "hcl/eval/evaluator.h"

namespace hcl {

using syntax::Expr;
using syntax::ExprKind;

// The total carries over from call to call, and a sum equal to the limit still passes. Callers
// charge before they append, so text over the limit is never copied. Text of an inner template
// counts when it is built and again when an outer one takes it in.
bool Evaluator::chargeTemplateBytes(size_t n, Span at) {
  templateBytes_ += n;
  if (templateBytes_ <= templateBytesLimit_) return true;
  exhausted(at, "The text built by this template is larger than allowed.");
  return false;
}

// A part that cannot be included (null, or not convertible to text) is
// reported and left out; the rest still makes a known text, so the one
// mistake is not reported again as an unknown value by the consumer.
Value Evaluator::templ(const Expr& e) {
  std::string out;
  bool known = true;
  for (const Expr* part : e.as<syntax::TemplateExpr>().parts) {
    if (!part) continue;
    if (part->is<syntax::TemplateLiteralExpr>()) {
      std::string_view text = part->as<syntax::TemplateLiteralExpr>().text;
      if (!chargeTemplateBytes(text.size(), part->span)) return Value::unknown(Type::string());
      out += text;
      continue;
    }
    Value v = eval(*part);
    if (v.isNull()) {
      error(part->span, "Invalid template interpolation value",
            "The expression result is null. Cannot include a null value in a string template.");
      continue;
    }
    auto s = convert(v, Type::string());
    if (!s) {
      error(part->span, "Invalid template interpolation value",
            "Cannot include the given value in a string template: " + s.error().message() + ".");
      continue;
    }
    // One unknown part makes the whole text unknown, but the loop goes on so that mistakes in
    // later parts are still reported.
    if (!s->isKnown()) {
      known = false;
      continue;
    }
    if (!chargeTemplateBytes(s->asString().size(), part->span)) return Value::unknown(Type::string());
    out += s->asString();
  }
  if (!known) return Value::unknown(Type::string());
  return Value::string(std::move(out));
}

// Both branches are evaluated before the condition, each into diagnostics of its own, and a
// missing branch gives the empty string. With a null, unconvertible or unknown condition neither
// branch's diagnostics are passed on.
Value Evaluator::templateIf(const Expr& e) {
  const auto& node = e.as<syntax::TemplateIfExpr>();
  if (!node.cond) return Value::unknown(Type::string());
  Diagnostics trueDiags, falseDiags;
  Value t = node.whenTrue ? evalAside(*node.whenTrue, trueDiags) : Value::string("");
  Value f = node.whenFalse ? evalAside(*node.whenFalse, falseDiags) : Value::string("");
  Value cond = eval(*node.cond);
  if (cond.isNull()) {
    error(node.cond->span, "Null condition", "The condition value is null. Conditions must either be true or false.");
    return Value::unknown(Type::string());
  }
  auto b = convert(cond, Type::boolean());
  if (!b) {
    error(node.cond->span, "Incorrect condition type", "The condition expression must be of type bool.");
    return Value::unknown(Type::string());
  }
  if (!b->isKnown()) return Value::unknown(Type::string());
  // Only the chosen branch may report: with a true condition, an error in the false branch is
  // dropped.
  diags_->append(b->asBool() ? trueDiags : falseDiags);
  return b->asBool() ? t : f;
}

Value Evaluator::templateFor(const Expr& e) {
  const auto& t = e.as<syntax::TemplateForExpr>();
  if (!t.collection) return Value::unknown(Type::string());
  std::vector<std::pair<Value, Value>> items;
  bool known = true;
  if (!iterate(eval(*t.collection), *t.collection, items, known) || !known) return Value::unknown(Type::string());
  // A single loop name is held in keyVar but stands for the value: "x" alone gives valueName "x"
  // and no key name, while "k, v" binds k to the key and v to the value.
  std::string valueName(t.valueVar.empty() ? t.keyVar : t.valueVar);
  std::string keyName(t.valueVar.empty() ? t.valueVar : t.keyVar);
  std::string out;
  size_t before = errorCount();
  for (const auto& [key, value] : items) {
    size_t mark = locals_.size();
    if (!keyName.empty()) locals_.push_back({keyName, key});
    locals_.push_back({valueName, value});
    Value v = eval(t.body);
    // The loop names go out of scope before any of the returns below.
    locals_.resize(mark);
    // The first iteration that adds an error ends the loop, so one mistake in the body is not
    // repeated for every element.
    if (errorCount() != before) return Value::unknown(Type::string());
    if (v.isNull()) {
      error(t.body ? t.body->span : e.span, "Invalid template interpolation value",
            "An iteration result is null. Cannot include a null value in a string template.");
      return Value::unknown(Type::string());
    }
    auto s = convert(v, Type::string());
    if (!s) {
      error(t.body ? t.body->span : e.span, "Invalid template interpolation value",
            "Cannot include one of the interpolation results into the string template: " + s.error().message() + ".");
      return Value::unknown(Type::string());
    }
    if (!s->isKnown()) {
      known = false;
      continue;
    }
    if (!chargeTemplateBytes(s->asString().size(), e.span)) return Value::unknown(Type::string());
    out += s->asString();
  }
  return known ? Value::string(std::move(out)) : Value::unknown(Type::string());
}

}  // namespace hcl
