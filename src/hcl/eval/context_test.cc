/*
 * Tests evaluation against a context: how nested scopes resolve names, and how function calls
 * count, convert and check their arguments. Each table row pairs an expression with one expected
 * string, which evalText builds from the value and its diagnostics, so value, message, order and
 * source range are compared together.
 */
#include "hcl/eval/context.h"

#include <gtest/gtest.h>

#include <string>

#include "hcl/eval/evaluate.h"
#include "hcl/syntax/parser.h"
#include "hcl/testing/range_check.h"

namespace hcl {
namespace {

struct Case {
  std::string in;
  std::string want;  // the value, then " | " and every diagnostic, one per " | "
};

// A parse failure comes back as text starting with "parse: ", so it shows up as a mismatch in its
// row. Ranges in the expected texts are line,column-column, counted from 1 with the end exclusive:
// `env` at the start covers 1-4.
std::string evalText(const std::string& text, const EvalContext* ctx) {
  auto parsed = syntax::parseExpression(text, "t.hcl");
  if (parsed.diags.hasErrors()) return "parse: " + parsed.diags.text();
  Diagnosed<Value> v = evaluate(*parsed.file->expr, *parsed.file->source, ctx);
  std::string out = v.value.describe();
  for (const auto& d : v.diags) out += " | " + d.text();
  // Whatever the range check returns is appended, so a row passes only if that adds nothing to the
  // expected text.
  return out + test::rangeMismatches(v.diags, text);
}

void check(const std::vector<Case>& cases, const EvalContext* ctx) {
  for (const auto& c : cases) EXPECT_EQ(evalText(c.in, ctx), c.want) << c.in;
}

// A function of fixed result that names the scope it was defined in.
Function constant(std::string text) {
  // The text is captured by value, as the function outlives this call's parameter. The result type
  // is left at its default.
  return Function{{}, {}, [text](const std::vector<Value>&) -> hcl::Result<Value> { return Value::string(text); }};
}

// Three scopes are stacked, global, file and block, with `env` and `where` defined in the first
// two and `port` and `outer` in global alone. The same names are then evaluated from different
// scopes, which shows where the search starts and that it climbs but doesn't descend.
TEST(EvalScopes, InnerScopesSeeOuterNamesAndShadowThem) {
  EvalContext global;
  global.variables["env"] = Value::string("prod");
  global.variables["port"] = Value::number(1433);
  global.functions["where"] = constant("global");
  global.functions["outer"] = constant("outer");
  // A parent has to stay alive and in place while its children are used, since child() stores its
  // address.
  EvalContext file = global.child();
  file.variables["env"] = Value::string("test");
  file.variables["server"] = Value::object({{"name", Value::string("db01")}});
  file.functions["where"] = constant("file");
  EvalContext block = file.child();  // defines nothing itself
  EvalContext empty;
  EvalContext emptyChild = empty.child();

  // `server` is defined in the file scope, so from global it is unknown. The range covers the name
  // alone, 1-7, and not the `.name` after it.
  const std::string unknownServer = "(unknown) | t.hcl:1,1-7: Unknown variable; There is no variable named \"server\".";
  check({{"env", R"("prod")"},
         {"where()", R"("global")"},
         {"server.name", unknownServer},
         {"sever", "(unknown) | t.hcl:1,1-6: Unknown variable; There is no variable named \"sever\"."}},
        &global);
  // `port` comes from global and `env` from file, so 1433 + 1 gives 1434 while `env` gives "test"
  // instead of "prod".
  check({{"env", R"("test")"},
         {"port + 1", "1434"},
         {"\"${server.name}:${port}\"", R"("db01:1433")"},
         {"where()", R"("file")"},
         {"outer()", R"("outer")"},
         // A 'for' name shadows every scope of the context.
         {"[for env in [\"dev\"]: env]", R"(["dev"])"},
         // Suggestions come from every scope.
         {"sever",
          "(unknown) | t.hcl:1,1-6: Unknown variable; There is no variable named \"sever\". Did you mean "
          "\"server\"?"},
         {"prot",
          "(unknown) | t.hcl:1,1-5: Unknown variable; There is no variable named \"prot\". Did you mean "
          "\"port\"?"},
         {"outr()",
          "(unknown) | t.hcl:1,1-5: Call to unknown function; There is no function named \"outr\". Did you "
          "mean \"outer\"?"}},
        &file);
  check({{"env", R"("test")"}, {"where()", R"("file")"}, {"server.name", R"("db01")"}}, &block);
  // With no names in any scope, names and calls are refused as without a context.
  for (const EvalContext* ctx : std::vector<const EvalContext*>{nullptr, &empty, &emptyChild}) {
    // A refused call is marked whole, `where()` being 1-8, whereas an unknown function is marked
    // by its name, `outr` being 1-5.
    check({{"env", "(unknown) | t.hcl:1,1-4: Variables not allowed; Variables may not be used here."},
           {"where()", "(unknown) | t.hcl:1,1-8: Function calls not allowed; Functions may not be called here."}},
          ctx);
  }
  // Variables alone allow no calls, functions alone no variables.
  EvalContext onlyVariables;
  onlyVariables.variables["env"] = Value::string("prod");
  EvalContext onlyFunctions;
  onlyFunctions.functions["where"] = constant("here");
  // The names sit in the parent and evaluation starts in the child, so the check for having names
  // at all must climb too.
  const EvalContext onlyVariablesChild = onlyVariables.child(), onlyFunctionsChild = onlyFunctions.child();
  check({{"where()", "(unknown) | t.hcl:1,1-8: Function calls not allowed; Functions may not be called here."}},
        &onlyVariablesChild);
  check({{"env", "(unknown) | t.hcl:1,1-4: Variables not allowed; Variables may not be used here."}},
        &onlyFunctionsChild);
  // `env` is defined in two scopes but listed once, and the list is sorted.
  EXPECT_EQ(file.variableNames(), (std::vector<std::string>{"env", "port", "server"}));
  EXPECT_EQ(block.functionNames(), (std::vector<std::string>{"outer", "where"}));
  EXPECT_EQ(block.variable("missing"), nullptr);
}

// The functions of the call table: typed positional parameters, a variadic
// one, nulls and unknowns allowed or not, and a function that can fail.
EvalContext callContext() {
  EvalContext ctx;
  // An unknown without a type, which converts to an unknown of whatever type a parameter wants.
  ctx.variables["later"] = Value::unknown();
  ctx.variables["names"] = Value::tuple({Value::string("a"), Value::string("b")});
  // Arguments arrive converted and neither null nor unknown, so the body can call asString and
  // asNumber without checking kinds.
  ctx.functions["repeat"] = Function{{{"text", Type::string()}, {"times", Type::number()}},
                                     {},
                                     [](const std::vector<Value>& args) -> hcl::Result<Value> {
                                       // The number type admits negative and huge values, so the
                                       // body sets the range itself: 0 to 100, and a number with
                                       // no int64 value is refused. Its message ends up inside the
                                       // "Error in function call" diagnostic.
                                       std::optional<int64_t> times = args[1].asNumber().toInt64();
                                       if (!times || *times < 0 || *times > 100)
                                         return hcl::Fail(hcl::Error("times must be a whole number to 100"));
                                       std::string out;
                                       for (int64_t i = 0; i < *times; ++i) out += args[0].asString();
                                       return Value::string(out);
                                     },
                                     Type::string()};
  ctx.functions["join"] = Function{{{"sep", Type::string()}},
                                   {"parts", Type::string()},
                                   [](const std::vector<Value>& args) -> hcl::Result<Value> {
                                     std::string out;
                                     // args[0] is the separator and the parts start at index 1.
                                     // The separator goes before a part from i = 2 on, so "a" and
                                     // "b" with "-" give "a-b", and no parts give an empty string.
                                     for (size_t i = 1; i < args.size(); ++i)
                                       out += (i > 1 ? args[0].asString() : "") + args[i].asString();
                                     return Value::string(out);
                                   },
                                   Type::string()};
  ctx.functions["count"] = Function{{{"items", Type::list(Type::string())}},
                                    {},
                                    [](const std::vector<Value>& args) -> hcl::Result<Value> {
                                      // A converted list is held as a tuple value, hence asTuple;
                                      // `["a", 1, true]` arrives as three strings.
                                      return Value::number(static_cast<int64_t>(args[0].asTuple().size()));
                                    },
                                    Type::number()};
  ctx.functions["total"] = Function{{{"ports", Type::map(Type::number())}},
                                    {},
                                    [](const std::vector<Value>& args) -> hcl::Result<Value> {
                                      // A converted map is held as an object value: {a = 1, b =
                                      // "2"} arrives with two numbers and adds up to 3.
                                      Number sum = Number::fromInt(0);
                                      for (const auto& [name, v] : args[0].asObject()) {
                                        hcl::Result<Number> next = Number::add(sum, v.asNumber());
                                        // Adding can fail, and the reason is passed on as the
                                        // function's own.
                                        if (!next) return hcl::Fail(next.error());
                                        sum = next.value();
                                      }
                                      return Value::number(sum);
                                    },
                                    Type::number()};
  // With both flags set the function itself receives nulls and unknowns, which apply() would
  // otherwise refuse or answer with an unknown result.
  Param maybe("value");
  maybe.allowNull = true;
  maybe.allowUnknown = true;
  ctx.functions["describe"] = Function{{maybe}, {}, [](const std::vector<Value>& args) -> hcl::Result<Value> {
                                         return Value::string(args[0].describe());
                                       }};
  return ctx;
}

// Unknown results differ by cause: a valid call with an unknown argument gives an unknown of the
// function's result type, such as (unknown string), and a refused call a plain (unknown) with its
// diagnostics. `repeat(later, "x")` shows that an unknown argument doesn't hide an error in the
// next one.
TEST(EvalFunctions, ArgumentsAreCountedConvertedAndChecked) {
  const EvalContext ctx = callContext();
  const std::string invalid = "Invalid function argument; Invalid value for ";
  check(
      {
          {"repeat(\"ab\", 2)", R"("abab")"},
          // Arguments convert to the parameter's type.
          {"repeat(1, \"3\")", R"("111")"},
          {"count([\"a\", 1, true])", "3"},
          {"total({a = 1, b = \"2\"})", "3"},
          {"join(\",\")", R"("")"},
          {"join(\", \", \"a\", 1, true)", R"("a, 1, true")"},
          {"join(\"-\", names...)", R"("a-b")"},
          {"describe(null)", "\"null\""},
          {"describe(later)", "\"(unknown)\""},
          // An unknown argument gives an unknown result of the function's type.
          {"repeat(later, 2)", "(unknown string)"},
          {"count([later])", "(unknown number)"},
          // Wrong types, at the argument; every bad argument is reported.
          {"repeat(\"ab\", \"x\")",
           "(unknown) | t.hcl:1,14-17: " + invalid + "\"times\" parameter: a number is required."},
          {"repeat([\"a\"], true)", "(unknown) | t.hcl:1,8-13: " + invalid +
                                        "\"text\" parameter: string required. | "
                                        "t.hcl:1,15-19: " +
                                        invalid + "\"times\" parameter: number required."},
          {"repeat(null, 1)",
           "(unknown) | t.hcl:1,8-12: " + invalid + "\"text\" parameter: argument must not be null."},
          {"repeat(later, \"x\")",
           "(unknown) | t.hcl:1,15-18: " + invalid + "\"times\" parameter: a number is required."},
          {"count([[1]])", "(unknown) | t.hcl:1,7-12: " + invalid + "\"items\" parameter: element 0: string required."},
          {"count(\"a\")", "(unknown) | t.hcl:1,7-10: " + invalid + "\"items\" parameter: list of string required."},
          {"total({a = \"x\"})",
           "(unknown) | t.hcl:1,7-16: " + invalid + "\"ports\" parameter: element \"a\": a number is required."},
          {"total([1])", "(unknown) | t.hcl:1,7-10: " + invalid + "\"ports\" parameter: map of number required."},
          // Variadic arguments have the variadic parameter's type; expanded
          // ones are reported at the expanding expression.
          {"join(\"-\", \"a\", [1])",
           "(unknown) | t.hcl:1,16-19: " + invalid + "\"parts\" parameter: string required."},
          {"join(\"-\", [\"a\", {}]...)",
           "(unknown) | t.hcl:1,11-20: " + invalid + "\"parts\" parameter: string required."},
          {"join(\"-\", \"a\", null)",
           "(unknown) | t.hcl:1,16-20: " + invalid + "\"parts\" parameter: argument must not be null."},
          // Counts.
          {"repeat(\"a\")",
           "(unknown) | t.hcl:1,11-12: Not enough function arguments; Function \"repeat\" expects 2 "
           "argument(s). Missing value for \"times\"."},
          {"join()",
           "(unknown) | t.hcl:1,6-7: Not enough function arguments; Function \"join\" expects at least 1 "
           "argument(s). Missing value for \"sep\"."},
          {"repeat(\"a\", 1, 2, 3)",
           "(unknown) | t.hcl:1,16-17: Too many function arguments; Function \"repeat\" expects only 2 argument(s)."},
          {"repeat(\"a\", [1, 2]...)",
           "(unknown) | t.hcl:1,13-19: Too many function arguments; Function \"repeat\" expects only 2 argument(s)."},
          // Unknown functions and failures.
          {"repaet(\"a\", 1)",
           "(unknown) | t.hcl:1,1-7: Call to unknown function; There is no function named "
           "\"repaet\". Did you mean \"repeat\"?"},
          {"repeat(\"a\", -1)",
           "(unknown) | t.hcl:1,1-16: Error in function call; Call to function \"repeat\" failed: times must be a "
           "whole number to 100."},
      },
      &ctx);
}

}  // namespace
}  // namespace hcl
