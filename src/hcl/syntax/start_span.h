#pragma once

#include "hcl/pos.h"
#include "hcl/syntax/ast.h"

namespace hcl::syntax {

// The "start range" of an expression, the part a value diagnostic points at:
// a quoted string's text, a call's name through "(", a collection's opening
// bracket, an operation's left operand, and so on.
Span startSpan(const Expr& e);

}  // namespace hcl::syntax
