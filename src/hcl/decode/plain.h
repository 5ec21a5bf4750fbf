#pragma once

// Reading plain literals straight from the syntax tree. Each reader gives
// nullopt for anything the evaluator has to see: templates with
// interpolations or directives, operators, names, calls, number literals it
// cannot read, and text or lists beyond the evaluator's limits (which it
// would refuse with a diagnostic).

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "hcl/eval/value.h"
#include "hcl/syntax/ast.h"

namespace hcl::decode::plain {

// The text of a quoted or heredoc template of literal parts only; `budget`
// is the evaluator's allowance of template bytes left and is charged.
std::optional<std::string> text(const syntax::Expr& e, size_t& budget);

// A list of such templates.
std::optional<std::vector<std::string>> texts(const syntax::Expr& e);

// The value of a null, bool or number literal, a plain template, or a list
// of those: what evaluating it would give, without a diagnostic.
std::optional<Value> value(const syntax::Expr& e);

// A fresh allowance: the evaluator's ceiling on template bytes per evaluation.
// Its limit for a given file may be lower, but never below the file's size,
// which no plain text exceeds.
size_t templateBudget();

}  // namespace hcl::decode::plain
