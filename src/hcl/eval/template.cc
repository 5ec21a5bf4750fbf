#include "hcl/eval/convert.h"
#include "hcl/eval/evaluator.h"

namespace hcl {

using syntax::Expr;
using syntax::ExprKind;

bool Evaluator::chargeTemplateBytes(size_t n, Span at) {
  templateBytes_ += n;
  if (templateBytes_ <= templateBytesLimit_) return true;
  exhausted(at, "The text built by this template is larger than allowed.");
  return false;
}

Value Evaluator::templ(const Expr& e) {
  std::string out;
  bool known = true;
  bool failed = false;
  for (const Expr* part : e.parts) {
    if (!part) continue;
    if (part->kind == ExprKind::TemplateLiteral) {
      if (!chargeTemplateBytes(part->text.size(), part->span)) return Value::unknown(Type::string());
      out += part->text;
      continue;
    }
    Value v = eval(*part);
    if (v.isNull()) {
      error(part->span, "Invalid template interpolation value",
            "The expression result is null. Cannot include a null value in a string template.");
      failed = true;
      continue;
    }
    auto s = convert(v, Type::string());
    if (!s) {
      error(part->span, "Invalid template interpolation value",
            "Cannot include the given value in a string template: " + s.error().message() + ".");
      failed = true;
      continue;
    }
    if (!s->isKnown()) {
      known = false;
      continue;
    }
    if (!chargeTemplateBytes(s->asString().size(), part->span)) return Value::unknown(Type::string());
    out += s->asString();
  }
  if (failed || !known) return Value::unknown(Type::string());
  return Value::string(std::move(out));
}

Value Evaluator::templateIf(const Expr& e) {
  if (!e.a) return Value::unknown(Type::string());
  Diagnostics trueDiags, falseDiags;
  Value t = e.b ? evalAside(*e.b, trueDiags) : Value::string("");
  Value f = e.c ? evalAside(*e.c, falseDiags) : Value::string("");
  Value cond = eval(*e.a);
  if (cond.isNull()) {
    error(e.a->span, "Null condition", "The condition value is null. Conditions must either be true or false.");
    return Value::unknown(Type::string());
  }
  auto b = convert(cond, Type::boolean());
  if (!b) {
    error(e.a->span, "Incorrect condition type", "The condition expression must be of type bool.");
    return Value::unknown(Type::string());
  }
  if (!b->isKnown()) return Value::unknown(Type::string());
  diags_->append(b->asBool() ? trueDiags : falseDiags);
  return b->asBool() ? t : f;
}

Value Evaluator::templateFor(const Expr& e) {
  if (!e.a) return Value::unknown(Type::string());
  std::vector<std::pair<Value, Value>> items;
  bool known = true;
  if (!iterate(eval(*e.a), *e.a, items, known) || !known) return Value::unknown(Type::string());
  std::string valueName(e.valueVar.empty() ? e.keyVar : e.valueVar);
  std::string keyName(e.valueVar.empty() ? e.valueVar : e.keyVar);
  std::string out;
  size_t before = errorCount();
  for (const auto& [key, value] : items) {
    size_t mark = locals_.size();
    if (!keyName.empty()) locals_.push_back({keyName, key});
    locals_.push_back({valueName, value});
    Value v = eval(e.b);
    locals_.resize(mark);
    if (errorCount() != before) return Value::unknown(Type::string());
    if (v.isNull()) {
      error(e.b ? e.b->span : e.span, "Invalid template interpolation value",
            "An iteration result is null. Cannot include a null value in a string template.");
      return Value::unknown(Type::string());
    }
    auto s = convert(v, Type::string());
    if (!s) {
      error(e.b ? e.b->span : e.span, "Invalid template interpolation value",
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
