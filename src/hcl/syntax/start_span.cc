#include "hcl/syntax/start_span.h"

namespace hcl::syntax {

Span startSpan(const Expr& expr) {
  // Walks down the left edge instead of recursing, so deep trees are cheap.
  const Expr* e = &expr;
  for (;;) {
    const Expr* first = nullptr;  // the left operand, for the kinds that point at it
    switch (e->kind()) {
      case ExprKind::Template: {
        const TemplateExpr& t = e->as<TemplateExpr>();
        // An empty quoted string: the point after its closing quote.
        if (t.parts.empty() && !t.heredoc) return Span{e->span.end, e->span.end};
        if (t.parts.empty()) return Span{e->openSpan.end, e->openSpan.end};
        e = t.parts.front();
        continue;
      }
      case ExprKind::Splat:
        // The splat marker, "[*]" or ".*", stands for the whole expression.
        return e->openSpan;
      case ExprKind::Binary: first = e->as<BinaryExpr>().lhs; break;
      case ExprKind::Conditional: first = e->as<ConditionalExpr>().cond; break;
      case ExprKind::Parens: first = e->as<ParensExpr>().inner; break;
      case ExprKind::ObjectKey: first = e->as<ObjectKeyExpr>().key; break;
      case ExprKind::Unary:
      case ExprKind::Tuple:
      case ExprKind::Object:
      case ExprKind::For:
      case ExprKind::FunctionCall:
      case ExprKind::Index: return e->openSpan;
      default: return e->span;
    }
    if (!first) return e->span;
    e = first;
  }
}

}  // namespace hcl::syntax
