/*
 * Prints a syntax tree as indented text, so that two trees can be compared as strings. structure
 * runs one Printer over the root body and returns the text gathered in out. body and expr walk
 * down the tree: expr starts a line with the kind and spans, then the fields overload for the
 * node's type completes it and goes back to expr for the children, one level deeper. Lines are
 * appended as the walk reaches them, so the order of calls is the order of the output.
 */
#include "hcl/testing/structure.h"

#include "base/quote.h"

namespace hcl::test {

namespace {

using namespace syntax;

std::string spanText(Span s) { return std::to_string(s.start) + "-" + std::to_string(s.end); }

class Printer {
 public:
  std::string out;

  // Attributes print first and blocks after them, whatever their order in the file; only the spans
  // show how the two were interleaved.
  void body(const Body& b, int depth) {
    line(depth, "body " + spanText(b.span) + " end " + spanText(b.endSpan));
    for (const Attribute* a : b.attributes) {
      line(depth + 1, "attribute " + quoted(a->name) + " " + spanText(a->span) + " name " + spanText(a->nameSpan) +
                          " equals " + spanText(a->equalsSpan));
      expr(a->expr, depth + 2);
    }
    for (const Block* blk : b.blocks) {
      std::string head = "block " + quoted(blk->type) + " " + spanText(blk->typeSpan);
      // Labels and their spans are separate lists, and the text has to show when their lengths
      // differ. With two labels and one span, the second label prints "?" and the line goes on
      // with "spans 1". The bounds check keeps such a tree printable.
      for (size_t i = 0; i < blk->labels.size(); ++i)
        head += " label " + quoted(blk->labels[i]) + " " +
                (i < blk->labelSpans.size() ? spanText(blk->labelSpans[i]) : std::string("?"));
      if (blk->labelSpans.size() != blk->labels.size()) head += " spans " + std::to_string(blk->labelSpans.size());
      head += " braces " + spanText(blk->openBraceSpan) + " " + spanText(blk->closeBraceSpan);
      line(depth + 1, head);
      body(blk->body, depth + 2);
    }
  }

  // A null expression still takes a line, so the children after it keep their places: a
  // conditional without its middle branch prints the condition, "(none)" and the last branch.
  void expr(const Expr* e, int depth) {
    if (e == nullptr) {
      line(depth, "(none)");
      return;
    }
    std::string head = kindName(e->kind()) + " " + spanText(e->span) + " open " + spanText(e->openSpan);
    // The overload is picked by the type held in the variant, so a new node type needs its own
    // fields function.
    std::visit([&](const auto& n) { fields(n, head, depth); }, e->node);
  }

 private:
  static std::string quoted(std::string_view s) { return base::quote(s, base::Escape::Nothing); }

  void line(int depth, const std::string& text) {
    out.append(static_cast<size_t>(depth) * 2, ' ');
    out += text;
    out += '\n';
  }

  static std::string kindName(ExprKind k) {
    // Indexed by the enum's value with no range check: the names must stay in the order of
    // ExprKind, and a new kind needs its name at the matching place.
    static const char* const names[] = {"Literal",    "Template",    "TemplateWrap",   "TemplateLiteral",
                                        "TemplateIf", "TemplateFor", "ScopeTraversal", "RelativeTraversal",
                                        "Index",      "Call",        "Conditional",    "Binary",
                                        "Unary",      "Tuple",       "Object",         "ObjectKey",
                                        "For",        "Splat",       "AnonSymbol",     "Parens"};
    return names[static_cast<size_t>(k)];
  }

  void steps(const std::vector<Traverser>& ts, int depth) {
    for (const Traverser& t : ts) {
      // A kind other than Attr and Index prints as "splat", so a further kind would need a case of
      // its own to be told apart.
      const char* kind = t.kind == Traverser::Kind::Attr    ? "attr"
                         : t.kind == Traverser::Kind::Index ? "index"
                                                            : "splat";
      line(depth, std::string("step ") + kind + " " + quoted(t.name) + " " + spanText(t.span));
      // A step without a key adds no line, unlike a null child passed to expr.
      if (t.key != nullptr) expr(t.key, depth + 1);
    }
  }

  void list(const List<Expr*>& items, int depth) {
    for (const Expr* item : items) expr(item, depth);
  }

  // A node's line, then each of its child expressions below it.
  template <typename... Children>
  void node(const std::string& head, int depth, const Children*... children) {
    // The fold runs from left to right, so the children print in the order of the arguments.
    line(depth, head);
    (expr(children, depth + 1), ...);
  }

  void fields(const LiteralExpr& n, std::string head, int depth) {
    // Indexed by the literal's kind, so the order has to match that enum.
    const char* kinds[] = {"null", "bool", "number"};
    // The flag and the digits print for every kind, not only for the kind that uses them, so a
    // difference in an unused field shows too. A number with digits 12 and the flag unset ends in:
    // number false "12".
    head += std::string(" ") + kinds[static_cast<int>(n.literal)] + " " + (n.boolValue ? "true" : "false") + " " +
            quoted(n.digits);
    line(depth, head);
  }
  void fields(const TemplateExpr& n, std::string head, int depth) {
    line(depth, head + (n.heredoc ? " heredoc" : ""));
    list(n.parts, depth + 1);
  }
  void fields(const TemplateWrapExpr& n, const std::string& head, int depth) { node(head, depth, n.inner); }
  void fields(const TemplateLiteralExpr& n, const std::string& head, int depth) {
    line(depth, head + " " + quoted(n.text));
  }
  void fields(const TemplateIfExpr& n, const std::string& head, int depth) {
    node(head, depth, n.cond, n.whenTrue, n.whenFalse);
  }
  void fields(const TemplateForExpr& n, const std::string& head, int depth) {
    // The names are quoted so that an empty one still holds its place on the line.
    node(head + " " + quoted(n.keyVar) + " " + quoted(n.valueVar), depth, n.collection, n.body);
  }
  void fields(const ScopeTraversalExpr& n, const std::string& head, int depth) {
    line(depth, head + " " + quoted(n.name));
    steps(n.traversal, depth + 1);
  }
  void fields(const RelativeTraversalExpr& n, const std::string& head, int depth) {
    // The source and the steps share one depth, with the source first because the steps start from
    // it.
    node(head, depth, n.source);
    steps(n.traversal, depth + 1);
  }
  void fields(const IndexExpr& n, const std::string& head, int depth) { node(head, depth, n.collection, n.key); }
  void fields(const CallExpr& n, const std::string& head, int depth) {
    line(depth, head + " " + quoted(n.name) + (n.expandFinal ? " expand" : ""));
    list(n.args, depth + 1);
  }
  void fields(const ConditionalExpr& n, const std::string& head, int depth) {
    node(head, depth, n.cond, n.whenTrue, n.whenFalse);
  }
  void fields(const BinaryExpr& n, const std::string& head, int depth) {
    // The operator prints as its enum value, which is enough to tell two trees of one program
    // apart.
    node(head + " op " + std::to_string(static_cast<int>(n.op)), depth, n.lhs, n.rhs);
  }
  void fields(const UnaryExpr& n, const std::string& head, int depth) {
    node(head + " op " + std::to_string(static_cast<int>(n.op)), depth, n.operand);
  }
  void fields(const TupleExpr& n, const std::string& head, int depth) {
    line(depth, head);
    list(n.items, depth + 1);
  }
  void fields(const ObjectExpr& n, const std::string& head, int depth) {
    line(depth, head);
    // An item has no line of its own: keys and values alternate at one depth, so the first two
    // children are the first item's key and value.
    for (const ObjectExpr::Item& item : n.items) {
      expr(item.key, depth + 1);
      expr(item.value, depth + 1);
    }
  }
  void fields(const ObjectKeyExpr& n, const std::string& head, int depth) {
    node(head + (n.forceNonLiteral ? " parenthesised" : ""), depth, n.key);
  }
  void fields(const ForExpr& n, const std::string& head, int depth) {
    // Four children print each time, null ones as "(none)", so a missing key cannot be mistaken
    // for a missing condition.
    node(head + " " + quoted(n.keyVar) + " " + quoted(n.valueVar) + (n.grouped ? " grouped" : "") +
             (n.object ? " object" : ""),
         depth, n.collection, n.key, n.value, n.cond);
  }
  void fields(const SplatExpr& n, const std::string& head, int depth) { node(head, depth, n.source, n.each, n.item); }
  void fields(const AnonSymbolExpr&, const std::string& head, int depth) { line(depth, head); }
  void fields(const ParensExpr& n, const std::string& head, int depth) { node(head, depth, n.inner); }
};

}  // namespace

std::string structure(const syntax::Body& body) {
  Printer p;
  p.body(body, 0);
  return p.out;
}

}  // namespace hcl::test
