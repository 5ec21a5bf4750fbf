#include "hcl/syntax/parser.h"

namespace hcl::syntax {

Span startSpan(const Expr& expr) {
  // Walks down the left edge instead of recursing, so deep trees are cheap.
  const Expr* e = &expr;
  for (;;) {
    switch (e->kind) {
      case ExprKind::Template:
        // An empty quoted string: the point after its closing quote.
        if (e->parts.empty() && !e->heredoc) return Span{e->span.end, e->span.end};
        if (e->parts.empty()) return Span{e->openSpan.end, e->openSpan.end};
        e = e->parts.front();
        continue;
      case ExprKind::Splat:
        // The splat marker, "[*]" or ".*", stands for the whole expression.
        return e->openSpan;
      case ExprKind::Binary:
      case ExprKind::Conditional:
      case ExprKind::Parens:
      case ExprKind::ObjectKey:
        if (!e->a) return e->span;
        e = e->a;
        continue;
      case ExprKind::Unary:
      case ExprKind::Tuple:
      case ExprKind::Object:
      case ExprKind::For:
      case ExprKind::FunctionCall:
      case ExprKind::Index:
        return e->openSpan;
      default:
        return e->span;
    }
  }
}

}  // namespace hcl::syntax
