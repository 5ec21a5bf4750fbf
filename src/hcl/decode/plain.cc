#include "hcl/decode/plain.h"

#include "hcl/eval/evaluator.h"

namespace hcl::decode::plain {

using syntax::Expr;
using syntax::ExprKind;

size_t templateBudget() { return Evaluator::kMaxTemplateBytes; }

std::optional<std::string> text(const Expr& e, size_t& budget) {
  if (e.kind != ExprKind::Template) return std::nullopt;
  size_t total = 0;
  for (const Expr* part : e.parts) {
    if (part == nullptr || part->kind != ExprKind::TemplateLiteral) return std::nullopt;
    total += part->text.size();
    if (total > budget) return std::nullopt;
  }
  budget -= total;
  if (e.parts.size() == 1) return std::string(e.parts[0]->text);
  std::string out;
  out.reserve(total);
  for (const Expr* part : e.parts) out += part->text;
  return out;
}

namespace {

// The evaluator counts one step for the list and one per element; a list
// that would run past its step limit is left to it.
bool withinSteps(const Expr& list) { return list.parts.size() < Evaluator::kMaxSteps; }

std::optional<Value> scalar(const Expr& e, size_t& budget) {
  if (e.kind == ExprKind::Literal) {
    switch (e.literal) {
      case syntax::LiteralKind::Null: return Value::null();
      case syntax::LiteralKind::Bool: return Value::boolean(e.boolValue);
      case syntax::LiteralKind::Number:
        if (auto n = Number::parse(e.text)) return Value::number(std::move(*n));
        return std::nullopt;
    }
    return std::nullopt;
  }
  if (auto s = text(e, budget)) return Value::string(std::move(*s));
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<std::string>> texts(const Expr& e) {
  if (e.kind != ExprKind::Tuple || !withinSteps(e)) return std::nullopt;
  size_t budget = templateBudget();
  std::vector<std::string> out;
  out.reserve(e.parts.size());
  for (const Expr* part : e.parts) {
    if (part == nullptr) return std::nullopt;
    auto s = text(*part, budget);
    if (!s) return std::nullopt;
    out.push_back(std::move(*s));
  }
  return out;
}

std::optional<Value> value(const Expr& e) {
  size_t budget = templateBudget();
  if (e.kind != ExprKind::Tuple) return scalar(e, budget);
  if (!withinSteps(e)) return std::nullopt;
  std::vector<Value> elements;
  elements.reserve(e.parts.size());
  for (const Expr* part : e.parts) {
    if (part == nullptr) return std::nullopt;
    auto v = scalar(*part, budget);
    if (!v) return std::nullopt;
    elements.push_back(std::move(*v));
  }
  return Value::tuple(std::move(elements));
}

}  // namespace hcl::decode::plain
