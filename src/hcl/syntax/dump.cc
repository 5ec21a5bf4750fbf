#include "hcl/syntax/dump.h"

#include "base/quote.h"
#include "hcl/syntax/literal.h"

namespace hcl::syntax {

namespace {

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

void put(std::string& out, const Expr* e) {
  if (!e) {
    out += "<none>";
    return;
  }
  switch (e->kind) {
    case ExprKind::Literal:
      if (e->literal == LiteralKind::Number) out += e->text;
      else if (e->literal == LiteralKind::Bool) out += e->boolValue ? "true" : "false";
      else out += "null";
      return;
    case ExprKind::Template:
      out += e->heredoc ? "heredoc[" : "tmpl[";
      putList(out, e->parts);
      out += ']';
      return;
    case ExprKind::TemplateWrap:
      out += "wrap(";
      put(out, e->a);
      out += ')';
      return;
    case ExprKind::TemplateLiteral:
      out += base::quote(e->text);
      return;
    case ExprKind::TemplateIf:
      out += "if(";
      put(out, e->a);
      out += "; ";
      put(out, e->b);
      if (e->c) {
        out += "; ";
        put(out, e->c);
      }
      out += ')';
      return;
    case ExprKind::TemplateFor:
      out += "for(";
      if (!e->keyVar.empty()) {
        out += e->keyVar;
        out += ", ";
      }
      out += e->valueVar;
      out += " in ";
      put(out, e->a);
      out += "; ";
      put(out, e->b);
      out += ')';
      return;
    case ExprKind::ScopeTraversal:
      out += e->text;
      putSteps(out, e->traversal);
      return;
    case ExprKind::RelativeTraversal:
      out += "rel(";
      put(out, e->a);
      out += ')';
      putSteps(out, e->traversal);
      return;
    case ExprKind::Index:
      out += "index(";
      put(out, e->a);
      out += ", ";
      put(out, e->b);
      out += ')';
      return;
    case ExprKind::FunctionCall:
      out += e->text;
      out += '(';
      putList(out, e->parts);
      if (e->expandFinal) out += "...";
      out += ')';
      return;
    case ExprKind::Conditional:
      out += "(";
      put(out, e->a);
      out += " ? ";
      put(out, e->b);
      out += " : ";
      put(out, e->c);
      out += ')';
      return;
    case ExprKind::Binary:
      out += '(';
      put(out, e->a);
      out += ' ';
      out += opText(e->op);
      out += ' ';
      put(out, e->b);
      out += ')';
      return;
    case ExprKind::Unary:
      out += '(';
      out += opText(e->op);
      put(out, e->a);
      out += ')';
      return;
    case ExprKind::Tuple:
      out += '[';
      putList(out, e->parts);
      out += ']';
      return;
    case ExprKind::Object:
      out += '{';
      for (size_t i = 0; i < e->items.size(); ++i) {
        if (i) out += ", ";
        put(out, e->items[i].key);
        out += " = ";
        put(out, e->items[i].value);
      }
      out += '}';
      return;
    case ExprKind::ObjectKey:
      put(out, e->a);
      return;
    case ExprKind::For:
      out += e->forObject ? "{for " : "[for ";
      if (!e->keyVar.empty()) {
        out += e->keyVar;
        out += ", ";
      }
      out += e->valueVar;
      out += " in ";
      put(out, e->a);
      out += ": ";
      if (e->forKey) {
        put(out, e->forKey);
        out += " => ";
      }
      put(out, e->forValue);
      if (e->forGroup) out += "...";
      if (e->forCond) {
        out += " if ";
        put(out, e->forCond);
      }
      out += e->forObject ? "}" : "]";
      return;
    case ExprKind::Splat:
      out += "splat(";
      put(out, e->a);
      out += "; ";
      put(out, e->b);
      out += ')';
      return;
    case ExprKind::AnonSymbol:
      out += '*';
      return;
    case ExprKind::Parens:
      out += "paren(";
      put(out, e->a);
      out += ')';
      return;
  }
}

void putBody(std::string& out, const Body& body, int indent);

void putBlock(std::string& out, const Block& b, int indent) {
  std::string pad(static_cast<size_t>(indent) * 2, ' ');
  out += pad + b.type;
  for (const auto& l : b.labels) out += ' ' + base::quote(l);
  out += " {\n";
  putBody(out, b.body, indent + 1);
  out += pad + "}\n";
}

void putBody(std::string& out, const Body& body, int indent) {
  std::string pad(static_cast<size_t>(indent) * 2, ' ');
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
