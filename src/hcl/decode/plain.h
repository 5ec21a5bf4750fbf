#pragma once

// Reading plain literals straight from the syntax tree. Each reader gives
// nullopt for anything the evaluator has to see: templates with
// interpolations or directives, operators, names, calls, number literals it
// cannot read, and text or lists beyond the evaluator's limits (which it
// would refuse with a diagnostic).

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hcl/decode/slots.h"
#include "hcl/eval/value.h"
#include "hcl/limits.h"
#include "hcl/syntax/ast.h"

namespace hcl::decode::plain {

// The text of a quoted or heredoc template of literal parts only; `budget`
// is the evaluator's allowance of template bytes left and is charged.
std::optional<std::string> text(const syntax::Expr& e, size_t& budget);

// The same as a view of the tree's text, for a template of one literal part
// or none; nullopt for any other (which text() may still read). Inline, as
// it reads nearly every text of a large file.
inline std::optional<std::string_view> textView(const syntax::Expr& e, size_t& budget) {
  if (!e.is<syntax::TemplateExpr>()) return std::nullopt;
  const syntax::List<syntax::Expr*>& parts = e.as<syntax::TemplateExpr>().parts;
  if (parts.empty()) return std::string_view();
  if (parts.size() > 1 || parts[0] == nullptr || !parts[0]->is<syntax::TemplateLiteralExpr>()) return std::nullopt;
  std::string_view t = parts[0]->as<syntax::TemplateLiteralExpr>().text;
  if (t.size() > budget) return std::nullopt;
  budget -= t.size();
  return t;
}

// A list of such templates.
std::optional<std::vector<std::string>> texts(const syntax::Expr& e);

// The same as views in `scratch`: of the tree's texts where it holds them as
// they are, else of texts kept in `scratch` too.
std::optional<std::span<const std::string_view>> textViews(const syntax::Expr& e, Scratch& scratch);

// The value of a null, bool or number literal, a plain template, or a list
// of those: what evaluating it would give, without a diagnostic.
std::optional<Value> value(const syntax::Expr& e);

// A fresh allowance: the evaluator's ceiling on template bytes per evaluation.
// Its limit for a given file may be lower, but never below the file's size,
// which no plain text exceeds.
constexpr size_t templateBudget() { return limits::kMaxTemplateBytes; }

}  // namespace hcl::decode::plain
