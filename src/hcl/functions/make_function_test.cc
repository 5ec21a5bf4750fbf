/*
 * Tests that makeFunction wraps C++ callables so that expressions can call them. One context of
 * small callables serves both tests: the first evaluates call texts and compares the printed
 * outcome, the second reads the types in the resulting signatures. Static assertions between them
 * fix which types are supported. The expected texts show two stages of argument checks: conversion
 * to the parameter's type fails at the argument's range, while a value the C++ type cannot hold
 * fails at the range of the whole call.
 */
#include "hcl/functions/make_function.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hcl/functions/evaluated_text.h"

namespace hcl {
namespace {

std::string evalWith(const EvalContext& ctx, const std::string& text) {
  return functions::testing::evaluatedText(text, ctx, "m.hcl");
}

EvalContext madeFunctions() {
  EvalContext ctx;
  ctx.variables["unknown"] = Value::unknown();
  ctx.variables["nothing"] = Value::null();
  // The names listed after the callable are the ones the messages quote, such as "times".
  ctx.functions["repeat"] = makeFunction(
      [](const std::string& s, int times) {
        std::string out;
        for (int i = 0; i < times; ++i) out += s;
        return out;
      },
      {"text", "times"});
  // No names are given here, so the messages fall back to arg1. The sum is taken in 64 bits, so
  // 65535 gives 65536 and does not wrap to 0.
  ctx.functions["port"] = makeFunction([](uint16_t p) { return static_cast<int64_t>(p) + 1; });
  ctx.functions["half"] = makeFunction([](double d) { return d / 2; });
  ctx.functions["yes"] = makeFunction([](bool b) { return !b; }, {"flag"});
  ctx.functions["count"] = makeFunction([](std::vector<std::string> l) { return l.size(); }, {"items"});
  // A Value parameter takes its argument unconverted: an object goes in and comes out inside a
  // tuple.
  ctx.functions["wrap"] = makeFunction([](Value v) { return Value::tuple({v}); });
  // A callable can fail by returning a Result; its message then follows the same "Call to
  // function" prefix as a failed conversion.
  ctx.functions["check"] = makeFunction(
      [](std::string s) -> hcl::Result<std::string> {
        if (s.empty()) return hcl::Fail(hcl::Error("the name must not be empty"));
        return s;
      },
      {"name"});
  // Covers the top of the unsigned range: 18446744073709551615 must pass and one more be refused,
  // which a detour through int64_t or double would not manage.
  ctx.functions["big"] = makeFunction([](uint64_t u) { return u; });
  ctx.functions["words"] = makeFunction([](std::string s) { return std::vector<std::string>{s, s}; });
  return ctx;
}

// Ranges give the line, the first column and the column after the last: the 16 characters of
// repeat("a", 1.5) are reported as 1-17. Element numbers start at 0, so the null in ["a", nothing]
// is element 1.
TEST(MakeFunctionTest, CallsConvertArgumentsAndResults) {
  const EvalContext ctx = madeFunctions();
  struct Case {
    std::string call, want;
  } cases[] = {
      {R"(repeat("ab", 3))", R"("ababab")"},
      {R"(repeat(1, "2"))", R"("11")"},
      {"repeat(unknown, 2)", "(unknown string)"},
      {R"(repeat("a", 1.5))",
       "(unknown) | m.hcl:1,1-17: Error in function call; Call to function \"repeat\" failed: invalid value for "
       "\"times\" parameter: a whole number between -2147483648 and 2147483647 is required."},
      {R"(repeat("a", [1]))",
       "(unknown) | m.hcl:1,13-16: Invalid function argument; Invalid value for \"times\" parameter: number required."},
      {"repeat(nothing, 1)",
       "(unknown) | m.hcl:1,8-15: Invalid function argument; Invalid value for \"text\" parameter: argument must not "
       "be null."},
      {R"(repeat("a"))",
       "(unknown) | m.hcl:1,11-12: Not enough function arguments; Function \"repeat\" expects 2 argument(s). Missing "
       "value for \"times\"."},
      {"port(8080)", "8081"},
      {"port(65536)",
       "(unknown) | m.hcl:1,1-12: Error in function call; Call to function \"port\" failed: invalid value for \"arg1\" "
       "parameter: a whole number between 0 and 65535 is required."},
      {"port(-1)",
       "(unknown) | m.hcl:1,1-9: Error in function call; Call to function \"port\" failed: invalid value for \"arg1\" "
       "parameter: a whole number between 0 and 65535 is required."},
      {"half(3)", "1.5"},
      {"half(0.1)", "0.05"},
      {"half(1e400)",
       "(unknown) | m.hcl:1,1-12: Error in function call; Call to function \"half\" failed: invalid value for \"arg1\" "
       "parameter: a number that fits a floating-point value is required."},
      {R"(yes("false"))", "true"},
      {R"(count(["a", 2]))", "2"},
      {R"(count(["a", nothing]))",
       "(unknown) | m.hcl:1,1-22: Error in function call; Call to function \"count\" failed: invalid value for "
       "\"items\" parameter: element 1 must not be null."},
      {R"(wrap({a = 1}))", "[{a = 1}]"},
      {R"(check("db"))", R"("db")"},
      {R"(check(""))",
       "(unknown) | m.hcl:1,1-10: Error in function call; Call to function \"check\" failed: the name must not be "
       "empty."},
      {"big(18446744073709551615)", "18446744073709551615"},
      {"big(18446744073709551616)",
       "(unknown) | m.hcl:1,1-26: Error in function call; Call to function \"big\" failed: invalid value for \"arg1\" "
       "parameter: a whole number between 0 and 18446744073709551615 is required."},
      {R"(words("x"))", R"(["x", "x"])"},
  };
  for (const Case& c : cases) EXPECT_EQ(evalWith(ctx, c.call), c.want) << c.call;
}

// The types a callable may take and give; anything else does not compile.
namespace d = make_function_detail;
static_assert(d::Supported<std::string> && d::Supported<bool> && d::Supported<int64_t> && d::Supported<uint8_t> &&
              d::Supported<double> && d::Supported<float> && d::Supported<Value> &&
              d::Supported<std::vector<std::string>>);
// Asks the trait itself, since a makeFunction call with such a type would keep this test from
// compiling.
static_assert(!d::Supported<char> && !d::Supported<char32_t> && !d::Supported<const char*> &&
              !d::Supported<std::vector<int>> && !d::Supported<std::string_view> && !d::Supported<void>);

TEST(MakeFunctionTest, ParameterTypesComeFromTheCallable) {
  const EvalContext ctx = madeFunctions();
  const Function& repeat = ctx.functions.at("repeat");
  // Asserted, as the lines below index both entries.
  ASSERT_EQ(repeat.params.size(), 2u);
  EXPECT_EQ(repeat.params[0].type.friendlyName(), "string");
  EXPECT_EQ(repeat.params[1].type.friendlyName(), "number");
  EXPECT_EQ(repeat.result.friendlyName(), "string");
  EXPECT_FALSE(repeat.isVariadic());
  EXPECT_EQ(ctx.functions.at("count").params[0].type.friendlyName(), "list of string");
  EXPECT_EQ(ctx.functions.at("wrap").params[0].type.friendlyName(), "dynamic");
  // The Result around the return type is stripped: the signature says what a success yields.
  EXPECT_EQ(ctx.functions.at("check").result.friendlyName(), "string");
}

}  // namespace
}  // namespace hcl
