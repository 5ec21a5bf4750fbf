/*
 * Writes a syntax tree as compact text in which the grouping the parser chose is visible. A call
 * to put picks the Put overload for the node's kind, and that overload calls put again for its
 * children, so the text grows depth first in one shared string. Bodies and blocks recurse in the
 * same way through putBody and putBlock, which add indentation and hand attribute values to put.
 * The result is not meant to be parsed again: forms such as tmpl[...], wrap(...) and rel(...) name
 * the node instead of repeating the source.
 */
#include "hcl/syntax/dump.h"

#include "base/quote.h"
#include "hcl/syntax/literal.h"

namespace hcl::syntax {

namespace {

// Subtract and Negate give the same sign; the caller's layout tells them apart, as in "(a - b)"
// and "(-a)". An operator with no case, such as None, prints as "?".
const char* opText(Op op) {
  switch (op) {
    case Op::Or: return "||";
    case Op::And: return "&&";
    case Op::Equal: return "==";
    case Op::NotEqual: return "!=";
    case Op::Greater: return ">";
    case Op::GreaterOrEqual: return ">=";
    case Op::Less: return "<";
    case Op::LessOrEqual: return "<=";
    case Op::Add: return "+";
    case Op::Subtract: return "-";
    case Op::Multiply: return "*";
    case Op::Divide: return "/";
    case Op::Modulo: return "%";
    case Op::Negate: return "-";
    case Op::Not: return "!";
    default: return "?";
  }
}

// Declared ahead because the list, step and node printers below call it while it calls them.
void put(std::string& out, const Expr* e);

void putList(std::string& out, const List<Expr*>& list) {
  for (size_t i = 0; i < list.size(); ++i) {
    if (i) out += ", ";
    put(out, list[i]);
  }
}

void putSteps(std::string& out, const std::vector<Traverser>& steps) {
  for (const auto& s : steps) {
    if (s.kind == Traverser::Kind::Attr) {
      out += '.';
      out += s.name;
    } else {
      out += '[';
      put(out, s.key);
      out += ']';
    }
  }
}

// The text of each kind of node.
struct Put {
  // A reference, so the const call operators can still append to the caller's string.
  std::string& out;

  void operator()(const LiteralExpr& l) const {
    // Numbers keep their source digits: 1.5e3 stays 1.5e3 and does not become 1500.
    if (l.literal == LiteralKind::Number)
      out += l.digits;
    else if (l.literal == LiteralKind::Bool)
      out += l.boolValue ? "true" : "false";
    else
      out += "null";
  }
  void operator()(const TemplateExpr& t) const {
    out += t.heredoc ? "heredoc[" : "tmpl[";
    putList(out, t.parts);
    out += ']';
  }
  void operator()(const TemplateWrapExpr& w) const {
    out += "wrap(";
    put(out, w.inner);
    out += ')';
  }
  // The text is held unescaped, so it is quoted again here; a line break inside it then shows as
  // \n and does not split the output.
  void operator()(const TemplateLiteralExpr& l) const { out += base::quote(l.text); }
  void operator()(const TemplateIfExpr& t) const {
    out += "if(";
    put(out, t.cond);
    out += "; ";
    put(out, t.whenTrue);
    if (t.whenFalse) {
      out += "; ";
      put(out, t.whenFalse);
    }
    out += ')';
  }
  void operator()(const TemplateForExpr& t) const {
    out += "for(";
    names(t.keyVar, t.valueVar);
    put(out, t.collection);
    out += "; ";
    put(out, t.body);
    out += ')';
  }
  void operator()(const ScopeTraversalExpr& t) const {
    out += t.name;
    putSteps(out, t.traversal);
  }
  void operator()(const RelativeTraversalExpr& t) const {
    // The rel(...) wrapper marks steps taken from a computed value. The source a[b].c gives
    // rel(index(a, b)).c, while a.b, which starts at a name, has no wrapper.
    out += "rel(";
    put(out, t.source);
    out += ')';
    putSteps(out, t.traversal);
  }
  void operator()(const IndexExpr& i) const {
    out += "index(";
    put(out, i.collection);
    out += ", ";
    put(out, i.key);
    out += ')';
  }
  void operator()(const CallExpr& c) const {
    out += c.name;
    out += '(';
    putList(out, c.args);
    if (c.expandFinal) out += "...";
    out += ')';
  }
  void operator()(const ConditionalExpr& c) const {
    out += "(";
    put(out, c.cond);
    out += " ? ";
    put(out, c.whenTrue);
    out += " : ";
    put(out, c.whenFalse);
    out += ')';
  }
  void operator()(const BinaryExpr& b) const {
    // Each operation gets its own brackets, which makes precedence and associativity readable: a +
    // b * c - d becomes ((a + (b * c)) - d). Parentheses from the source print as paren(...), so
    // the two are not confused.
    out += '(';
    put(out, b.lhs);
    out += ' ';
    out += opText(b.op);
    out += ' ';
    put(out, b.rhs);
    out += ')';
  }
  void operator()(const UnaryExpr& u) const {
    out += '(';
    out += opText(u.op);
    put(out, u.operand);
    out += ')';
  }
  void operator()(const TupleExpr& t) const {
    out += '[';
    putList(out, t.items);
    out += ']';
  }
  void operator()(const ObjectExpr& o) const {
    out += '{';
    for (size_t i = 0; i < o.items.size(); ++i) {
      if (i) out += ", ";
      put(out, o.items[i].key);
      out += " = ";
      put(out, o.items[i].value);
    }
    out += '}';
  }
  // The key node adds no mark of its own; a key written as (c) still shows as paren(c) through the
  // expression inside it.
  void operator()(const ObjectKeyExpr& k) const { put(out, k.key); }
  void operator()(const ForExpr& f) const {
    out += f.object ? "{for " : "[for ";
    names(f.keyVar, f.valueVar);
    put(out, f.collection);
    out += ": ";
    // A null key means the tuple form, which has no "=>" part.
    if (f.key) {
      put(out, f.key);
      out += " => ";
    }
    put(out, f.value);
    if (f.grouped) out += "...";
    if (f.cond) {
      out += " if ";
      put(out, f.cond);
    }
    out += f.object ? "}" : "]";
  }
  void operator()(const SplatExpr& s) const {
    out += "splat(";
    put(out, s.source);
    out += "; ";
    // Here the item being visited prints as "*", so a.*.b gives splat(a; rel(*).b).
    put(out, s.each);
    out += ')';
  }
  void operator()(const AnonSymbolExpr&) const { out += '*'; }
  void operator()(const ParensExpr& p) const {
    out += "paren(";
    put(out, p.inner);
    out += ')';
  }

  // "key, value in " or "value in ".
  void names(std::string_view keyVar, std::string_view valueVar) const {
    // A single name is the value variable, so only the key variable can be left out.
    if (!keyVar.empty()) {
      out += keyVar;
      out += ", ";
    }
    out += valueVar;
    out += " in ";
  }
};

void put(std::string& out, const Expr* e) {
  if (!e) {
    out += "<none>";
    return;
  }
  // std::visit needs an overload for every alternative of the node, so a new kind without one in
  // Put fails to compile.
  std::visit(Put{out}, e->node);
}

void putBody(std::string& out, const Body& body, int indent);

void putBlock(std::string& out, const Block& b, int indent) {
  std::string pad(static_cast<size_t>(indent) * 2, ' ');
  out += pad;
  out += b.type;
  for (const auto& l : b.labels) out += ' ' + base::quote(l);
  out += " {\n";
  putBody(out, b.body, indent + 1);
  out += pad + "}\n";
}

void putBody(std::string& out, const Body& body, int indent) {
  std::string pad(static_cast<size_t>(indent) * 2, ' ');
  // Attributes come before blocks whatever their order in the source, so the output does not show
  // how the two were interleaved.
  for (const Attribute* a : body.attributes) {
    out += pad;
    out += a->name;
    out += " = ";
    put(out, a->expr);
    out += '\n';
  }
  for (const Block* b : body.blocks) putBlock(out, *b, indent);
}

}  // namespace

std::string dump(const Expr& e) {
  std::string out;
  put(out, &e);
  return out;
}

std::string dump(const Body& body) {
  std::string out;
  putBody(out, body, 0);
  return out;
}

std::string dump(const Block& block) {
  std::string out;
  putBlock(out, block, 0);
  return out;
}

}  // namespace hcl::syntax
