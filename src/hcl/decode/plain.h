#pragma once

// Reading plain literals straight from the syntax tree. Each reader gives
// nullopt for anything the evaluator has to see: templates with
// interpolations or directives, operators, names, calls, number literals it
// cannot read, and text or lists beyond the evaluator's limits (which it
// would refuse with a diagnostic).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hcl/decode.h"
#include "hcl/eval/value.h"
#include "hcl/syntax/ast.h"

namespace hcl::decode::plain {

// The text of a quoted or heredoc template of literal parts only; `budget`
// is the evaluator's allowance of template bytes left and is charged.
std::optional<std::string> text(const syntax::Expr& e, size_t& budget);

// The same as a view of the tree's text, for a template of one literal part
// or none; nullopt for any other (which text() may still read).
std::optional<std::string_view> textView(const syntax::Expr& e, size_t& budget);

// A list of such templates.
std::optional<std::vector<std::string>> texts(const syntax::Expr& e);

// The same as views in `out` (empty when called): of the tree's texts where
// it holds them as they are, else of texts kept in `scratch`. False, with
// `out` in no particular state, for a list that is not plain.
bool textViews(const syntax::Expr& e, std::vector<std::string_view>& out, Scratch& scratch);

// The value of a null, bool or number literal, a plain template, or a list
// of those: what evaluating it would give, without a diagnostic.
std::optional<Value> value(const syntax::Expr& e);

// A fresh allowance: the evaluator's ceiling on template bytes per evaluation.
// Its limit for a given file may be lower, but never below the file's size,
// which no plain text exceeds.
size_t templateBudget();

}  // namespace hcl::decode::plain
