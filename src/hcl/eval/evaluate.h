#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/result.h"
#include "hcl/diagnostic.h"
#include "hcl/eval/value.h"
#include "hcl/pos.h"
#include "hcl/syntax/ast.h"

namespace hcl {

// A function that expressions may call by name.
struct Function {
  std::vector<std::string> params;  // names of the positional parameters
  std::string variadic;             // name of the parameter taking any further arguments; empty for none
  // Called with known arguments only; a failure's message is shown to the user.
  std::function<base::Result<Value>(const std::vector<Value>& args)> call;
};

// The names an expression may use. With no variables, any reference to a
// name is refused; with no functions, any call is.
struct EvalContext {
  std::map<std::string, Value> variables;
  std::map<std::string, Function> functions;
};

// The value of `e`, whose spans point into `src`, and the problems found.
// A failed part gives an unknown value, and operations on unknown values
// give unknown values without further diagnostics. `ctx` may be null.
[[nodiscard]] Diagnosed<Value> evaluate(const syntax::Expr& e, const Source& src, const EvalContext* ctx = nullptr);

}  // namespace hcl
