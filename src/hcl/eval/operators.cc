/*
 * Evaluates binary operators in two layers: binaryChain walks a run of them and evaluates the
 * operands from left to right, and binary applies one operator to two finished values. A failed
 * operation reports a diagnostic and yields an unknown value of the operator's result type, so the
 * rest of the chain still runs. Only a reached limit, seen through stopped_, ends it early.
 */
#include "hcl/eval/convert.h"
#include "hcl/eval/evaluator.h"

namespace hcl {

using syntax::Expr;
using syntax::ExprKind;
using syntax::Op;

// Operators of one precedence level associate to the left, so a long run of
// them is a deep left spine; it is walked with a loop, not recursion.
Value Evaluator::binaryChain(const Expr& e) {
  // For 10 - 3 - 2 this holds the outer subtraction, then the inner one, and left ends at 10.
  // Going through it backwards gives 7 and then 5.
  std::vector<const Expr*> chain;  // outermost first
  const Expr* left = &e;
  while (left->is<syntax::BinaryExpr>() && left->as<syntax::BinaryExpr>().lhs) {
    chain.push_back(left);
    left = left->as<syntax::BinaryExpr>().lhs;
  }
  // The inner operators are not passed to eval one by one, so their steps are charged here.
  steps_ += chain.size();
  Value acc = eval(*left);
  for (auto it = chain.rbegin(); it != chain.rend() && !stopped_; ++it) {
    Value rhs = eval((*it)->as<syntax::BinaryExpr>().rhs);
    acc = binary(**it, acc, rhs);
  }
  // A chain cut short has only a partial result, which must not pass for the real one.
  return stopped_ ? Value::unknown() : acc;
}

Value Evaluator::binary(const Expr& e, const Value& lhs, const Value& rhs) {
  const auto& node = e.as<syntax::BinaryExpr>();
  const Op op = node.op;
  // Equality comes before the conversions and the null check, so it takes operands of any type,
  // null included.
  if (op == Op::Equal || op == Op::NotEqual) {
    auto same = lhs.equals(rhs);
    if (!same) return Value::unknown(Type::boolean());
    return Value::boolean(op == Op::Equal ? *same : !*same);
  }
  const bool logic = op == Op::And || op == Op::Or;
  const bool arithmetic =
      op == Op::Add || op == Op::Subtract || op == Op::Multiply || op == Op::Divide || op == Op::Modulo;
  const Type operand = logic ? Type::boolean() : Type::number();
  const Type result = arithmetic ? Type::number() : Type::boolean();

  // Both sides are converted before giving up, so two bad operands are reported together.
  auto l = convert(lhs, operand);
  if (!l) error(node.lhs->span, "Invalid operand", "Unsuitable value for left operand: " + l.error().message() + ".");
  auto r = convert(rhs, operand);
  if (!r)
    error(node.rhs ? node.rhs->span : e.span, "Invalid operand",
          "Unsuitable value for right operand: " + r.error().message() + ".");
  if (!l || !r) return Value::unknown(result);
  // Null is tested before unknown, so a null operand is an error even when the other side is
  // unknown.
  if (l->isNull() || r->isNull()) {
    error(e.span, "Operation failed", "Error during operation: argument must not be null.");
    return Value::unknown(result);
  }
  if (!l->isKnown() || !r->isKnown()) return Value::unknown(result);

  // Both operands are known by now: false && unknown has already returned unknown.
  if (logic) return Value::boolean(op == Op::And ? l->asBool() && r->asBool() : l->asBool() || r->asBool());
  const Number& a = l->asNumber();
  const Number& b = r->asNumber();
  hcl::Result<Number> n = Number();
  switch (op) {
    case Op::Greater: return Value::boolean(Number::compare(a, b) > 0);
    case Op::GreaterOrEqual: return Value::boolean(Number::compare(a, b) >= 0);
    case Op::Less: return Value::boolean(Number::compare(a, b) < 0);
    case Op::LessOrEqual: return Value::boolean(Number::compare(a, b) <= 0);
    case Op::Add: n = Number::add(a, b); break;
    case Op::Subtract: n = Number::subtract(a, b); break;
    case Op::Multiply: n = Number::multiply(a, b); break;
    case Op::Divide: n = Number::divide(a, b); break;
    case Op::Modulo: n = Number::modulo(a, b); break;
    default: return Value::unknown(result);
  }
  if (!n) {
    error(e.span, "Operation failed", "Error during operation: " + n.error().text() + ".");
    return Value::unknown(result);
  }
  return Value::number(std::move(n).value());
}

}  // namespace hcl
