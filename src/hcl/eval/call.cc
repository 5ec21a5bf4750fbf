/*
 * Applies a function to arguments that are already evaluated. The count is settled first, then
 * null rules and conversion to the parameters' types, and the function runs only on a list that
 * passed both; a refusal becomes a diagnostic and an unknown value. `spans` must run parallel to
 * `args`, since a bad argument is reported at the span of the same index.
 */
#include "base/quote.h"
#include "hcl/eval/convert.h"
#include "hcl/eval/evaluator.h"

namespace hcl {

namespace {

// A parameter's name as the diagnostics show it (the function's own name, an
// identifier of the source, goes through base::quote's default escapes).
std::string quoted(std::string_view name) { return base::quote(name, base::Escape::Nothing); }

}  // namespace

Value Evaluator::apply(const Function& fn, std::string_view name, std::vector<Value> args,
                       const std::vector<Span>& spans, Span closing, Span whole) {
  const size_t wanted = fn.params.size();
  // The count of given arguments is also the index of the first missing parameter: `repeat("a")`
  // gives 1 of 2, so params[1], "times", is named.
  if (args.size() < wanted) {
    error(closing, "Not enough function arguments",
          "Function " + base::quote(name) + " expects" + (fn.isVariadic() ? " at least" : "") + " " +
              std::to_string(wanted) + " argument(s). Missing value for " + quoted(fn.params[args.size()].name) + ".");
    return Value::unknown();
  }
  if (args.size() > wanted && !fn.isVariadic()) {
    error(spans[wanted], "Too many function arguments",
          "Function " + base::quote(name) + " expects only " + std::to_string(wanted) + " argument(s).");
    return Value::unknown();
  }

  // Every argument is checked, so that one call reports all its bad ones.
  const size_t before = errorCount();
  bool known = true;
  for (size_t i = 0; i < args.size(); ++i) {
    const Param& param = i < wanted ? fn.params[i] : fn.variadic;
    auto refuse = [&](const std::string& why) {
      error(spans[i], "Invalid function argument",
            "Invalid value for " + quoted(param.name) + " parameter: " + why + ".");
    };
    if (args[i].isNull()) {
      if (!param.allowNull) refuse("argument must not be null");
      continue;
    }
    hcl::Result<Value> converted = convert(args[i], param.type);
    if (!converted) {
      refuse(converted.error().message());
      continue;
    }
    args[i] = std::move(*converted);
    // An unknown inside a list counts too, so `count([later])` isn't run; the loop goes on, as a
    // later argument may still be wrong.
    if (!param.allowUnknown && !args[i].isWhollyKnown()) known = false;
  }
  if (errorCount() != before) return Value::unknown();
  // Errors were ruled out first, so this unknown may carry the declared result type.
  if (!known || !fn.call) return Value::unknown(fn.result);

  hcl::Result<Value> result = fn.call(args);
  if (!result) {
    error(whole, "Error in function call",
          "Call to function " + base::quote(name) + " failed: " + result.error().text() + ".");
    return Value::unknown();
  }
  return std::move(result).value();
}

}  // namespace hcl
