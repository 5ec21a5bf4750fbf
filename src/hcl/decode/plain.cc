/*
 * Turns literal syntax nodes into strings, views and values without running the evaluator. text()
 * joins the literal parts of one template; texts(), textViews() and value() apply it to the
 * elements of a list, where one element that cannot be read gives up the whole list, so no partial
 * result gets out. A byte budget made once per call runs through all the elements, so the size
 * limit holds for the list as a whole.
 */
#include "hcl/decode/plain.h"

#include "hcl/eval/evaluator.h"

namespace hcl::decode::plain {

using syntax::Expr;

// Were the header's constant larger than the evaluator's, a text the evaluator refuses could be
// read here.
static_assert(templateBudget() == Evaluator::kMaxTemplateBytes);

// The budget is charged only after every part has passed, so a refused template leaves it as it
// was. A template without parts gives an empty string and costs nothing.
std::optional<std::string> text(const Expr& e, size_t& budget) {
  if (!e.is<syntax::TemplateExpr>()) return std::nullopt;
  const syntax::List<Expr*>& parts = e.as<syntax::TemplateExpr>().parts;
  size_t total = 0;
  for (const Expr* part : parts) {
    if (part == nullptr || !part->is<syntax::TemplateLiteralExpr>()) return std::nullopt;
    total += part->as<syntax::TemplateLiteralExpr>().text.size();
    // Checked per part, before anything is built: with a budget of 10, parts of 6 and 5 bytes stop
    // here at 11.
    if (total > budget) return std::nullopt;
  }
  budget -= total;
  if (parts.size() == 1) return std::string(parts[0]->as<syntax::TemplateLiteralExpr>().text);
  std::string out;
  out.reserve(total);
  for (const Expr* part : parts) out += part->as<syntax::TemplateLiteralExpr>().text;
  return out;
}

namespace {

// The evaluator counts one step for the list and one per element; a list
// that would run past its step limit is left to it.
bool withinSteps(const syntax::TupleExpr& list) { return list.items.size() < Evaluator::kMaxSteps; }

std::optional<Value> scalar(const Expr& e, size_t& budget) {
  if (e.is<syntax::LiteralExpr>()) {
    const syntax::LiteralExpr& l = e.as<syntax::LiteralExpr>();
    switch (l.literal) {
      case syntax::LiteralKind::Null: return Value::null();
      case syntax::LiteralKind::Bool: return Value::boolean(l.boolValue);
      case syntax::LiteralKind::Number:
        if (auto n = Number::parse(l.digits)) return Value::number(std::move(*n));
        return std::nullopt;
    }
    return std::nullopt;
  }
  // A nested list is no template either, so text() refuses it and value() gives up the outer list.
  if (auto s = text(e, budget)) return Value::string(std::move(*s));
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<std::string>> texts(const Expr& e) {
  if (!e.is<syntax::TupleExpr>() || !withinSteps(e.as<syntax::TupleExpr>())) return std::nullopt;
  const syntax::List<Expr*>& items = e.as<syntax::TupleExpr>().items;
  size_t budget = templateBudget();
  std::vector<std::string> out;
  out.reserve(items.size());
  for (const Expr* part : items) {
    if (part == nullptr) return std::nullopt;
    auto s = text(*part, budget);
    if (!s) return std::nullopt;
    out.push_back(std::move(*s));
  }
  return out;
}

std::optional<std::span<const std::string_view>> textViews(const Expr& e, Scratch& scratch) {
  if (!e.is<syntax::TupleExpr>() || !withinSteps(e.as<syntax::TupleExpr>())) return std::nullopt;
  const syntax::List<Expr*>& items = e.as<syntax::TupleExpr>().items;
  std::span<std::string_view> out = scratch.views(items.size());
  size_t budget = templateBudget();
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i] == nullptr) return std::nullopt;
    // textView() charges nothing when it refuses, so trying text() next on the same element does
    // not count its bytes twice.
    if (std::optional<std::string_view> v = textView(*items[i], budget)) {
      out[i] = *v;
    } else if (std::optional<std::string> s = text(*items[i], budget)) {
      out[i] = scratch.keep(std::move(*s));
    } else {
      return std::nullopt;
    }
  }
  return out;
}

std::optional<Value> value(const Expr& e) {
  size_t budget = templateBudget();
  if (!e.is<syntax::TupleExpr>()) return scalar(e, budget);
  const syntax::TupleExpr& tuple = e.as<syntax::TupleExpr>();
  if (!withinSteps(tuple)) return std::nullopt;
  std::vector<Value> elements;
  elements.reserve(tuple.items.size());
  for (const Expr* part : tuple.items) {
    if (part == nullptr) return std::nullopt;
    auto v = scalar(*part, budget);
    if (!v) return std::nullopt;
    elements.push_back(std::move(*v));
  }
  return Value::tuple(std::move(elements));
}

}  // namespace hcl::decode::plain
