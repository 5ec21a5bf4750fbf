#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "hcl/eval/value.h"
#include "hcl/result.h"

namespace hcl {

// One parameter of a function. Before the call its argument is converted to
// `type` by the language's rules ("1" for a number parameter becomes 1); an
// argument that does not convert, or a null one that is not allowed, is
// refused with an "Invalid function argument" diagnostic at the argument.
struct Param {
  // Not explicit: a name alone is a parameter that takes any value.
  Param() = default;
  Param(std::string n, Type t = Type()) : name(std::move(n)), type(std::move(t)) {}  // NOLINT
  Param(const char* n, Type t = Type()) : name(n), type(std::move(t)) {}             // NOLINT

  std::string name;           // shown in diagnostics
  Type type;                  // dynamic: any value, unconverted
  bool allowNull = false;     // whether null may be passed
  bool allowUnknown = false;  // else an unknown argument makes the result unknown without a call
};

// A function that expressions may call by name.
struct Function {
  // Called with the converted arguments, all known unless a parameter allows
  // unknown values; a failure's message is shown to the user.
  using Body = std::function<hcl::Result<Value>(const std::vector<Value>& args)>;

  Function() = default;
  Function(std::vector<Param> positional, Param rest, Body body, Type resultType = Type())
      : params(std::move(positional)),
        variadic(std::move(rest)),
        call(std::move(body)),
        result(std::move(resultType)) {}

  std::vector<Param> params;  // the positional parameters
  Param variadic;             // takes any further arguments; an empty name means there are none
  Body call;
  Type result;  // the type of the unknown value a call gives for unknown arguments

  bool isVariadic() const { return !variadic.name.empty(); }
};

// The names an expression may use: variables and functions, in nested
// scopes. A name not defined here is looked up in `parent`, so a child scope
// sees its parent's names and may shadow them with its own. With no variable
// in any scope, any reference to a name is refused ("Variables not
// allowed"); with no function, any call is ("Function calls not allowed").
struct EvalContext {
  std::map<std::string, Value> variables;
  std::map<std::string, Function> functions;
  const EvalContext* parent = nullptr;  // the enclosing scope; it must outlive this one

  // An empty scope inside this one (which must outlive it).
  EvalContext child() const;

  // The innermost definition of `name`, or null when no scope has one.
  const Value* variable(std::string_view name) const;
  const Function* function(std::string_view name) const;
  // Whether any scope defines a variable, or a function.
  bool hasVariables() const;
  bool hasFunctions() const;
  // Every name visible from here, sorted, each once (for "Did you mean").
  std::vector<std::string> variableNames() const;
  std::vector<std::string> functionNames() const;
};

}  // namespace hcl
