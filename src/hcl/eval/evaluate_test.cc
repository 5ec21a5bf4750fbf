/*
 * Runs HCL expressions through the parser and evaluator and compares the printed value, together
 * with every diagnostic and its range, against one expected string. Most tests are tables handed
 * to check, which passes each row to evalText; that parses the text, stops on syntax errors,
 * evaluates the tree and appends the diagnostics in the order they were reported. Rows run without
 * a context unless a test supplies one, so a free name in them is an error. The last test partly
 * bypasses the parser and builds trees by hand in an arena, to reach sizes and depths that the
 * parser refuses.
 */
#include "hcl/eval/evaluate.h"

#include <gtest/gtest.h>

#include <string>

#include "hcl/eval/evaluator.h"
#include "hcl/syntax/arena.h"
#include "hcl/syntax/parser.h"
#include "hcl/testing/range_check.h"

namespace hcl {
namespace {

// One table row. The strings are compared whole, so a `want` without " | " also asserts that
// nothing was reported.
struct Case {
  std::string in;
  std::string want;  // the value, then " | " and every diagnostic, one per " | "
};

// Flattens value and diagnostics into one string, so a wrong value, a changed message, a shifted
// range and an extra diagnostic all show up in the same comparison.
std::string evalText(const std::string& text, const EvalContext* ctx = nullptr) {
  auto parsed = syntax::parseExpression(text, "t.hcl");
  // A tree with syntax errors is not evaluated. The "parse: " prefix keeps such a result from
  // matching a row that expects an evaluation error, so a typo in a row's input fails visibly.
  if (parsed.diags.hasErrors()) return "parse: " + parsed.diags.text() + test::rangeMismatches(parsed.diags, text);
  Diagnostics diags;
  // The tree's spans are offsets into the source it was parsed from, so both must come from the
  // same parsed file. Diagnostics are added to `diags` rather than returned with the value.
  Value v = evaluate(*parsed.file->expr, *parsed.file->source, ctx, diags);
  std::string out = v.describe();
  for (const auto& d : diags) out += " | " + d.text();
  // Any diagnostic whose range a fresh source would place elsewhere.
  out += test::rangeMismatches(diags, text);
  return out;
}

void check(const std::vector<Case>& cases, const EvalContext* ctx = nullptr) {
  // EXPECT_EQ lets the remaining rows run after a mismatch, and the streamed input tells which row
  // failed.
  for (const auto& c : cases) EXPECT_EQ(evalText(c.in, ctx), c.want) << c.in;
}

TEST(EvaluateTest, LiteralsAndCollections) {
  // Numbers keep all their digits: 1e40 prints as a 1 and forty zeros, which a double could not
  // hold exactly. Objects print in key order with quotes only where a key is not a plain name,
  // hence "5" comes first and `b c` is quoted. A bare `null` before `=` is the key name "null",
  // whereas a parenthesized key is evaluated. With a repeated key the later value wins.
  check({
      {"1e40", "1" + std::string(40, '0')},
      {"1.50", "1.5"},
      {"-0", "-0"},
      {"true", "true"},
      {"null", "null"},
      {R"("a\"b\\c\n")", R"("a\"b\\c\n")"},
      {R"("$${x} %%{y}")", R"("$${x} %%{y}")"},
      {R"([1, "a", true, null, []])", R"([1, "a", true, null, []])"},
      {R"({a = 1, "b c" = 2, (true ? "k" : "j") = 3, null = 4, 5 = 6})",
       R"({"5" = 6, a = 1, "b c" = 2, k = 3, null = 4})"},
      {"{a = 1, a = 2}", "{a = 2}"},
      {"<<EOT\nhello ${\"world\"}\nEOT\n", R"("hello world\n")"},
  });
}

// Columns count grapheme clusters, whatever came before on the line and
// whichever diagnostic was placed first.
TEST(EvaluateTest, RangesAfterWideCharacters) {
  // In the first row the quoted letter and its combining accent take three columns, 1 to 3, so the
  // range ends at 4 and `true` starts at 7. In the second, the joined emoji is one column, while
  // three regional indicators make two: a flag and a leftover. The third restarts columns after
  // "\r\n" and counts a tab as one. In the last, the accent attaches to the opening quote, so that
  // string is only two columns wide.
  check({
      {"\"e\u0301\" + true",
       "(unknown number) | t.hcl:1,1-4: Invalid operand; Unsuitable value for left operand: a number is required. | "
       "t.hcl:1,7-11: Invalid operand; Unsuitable value for right operand: number required."},
      {"\"\U0001F469\u200D\U0001F4BB\" + \"\U0001F1E9\U0001F1EA\U0001F1EB\" + [1]",
       "(unknown number) | t.hcl:1,1-4: Invalid operand; Unsuitable value for left operand: a number is required. | "
       "t.hcl:1,7-11: Invalid operand; Unsuitable value for right operand: a number is required. | t.hcl:1,14-17: "
       "Invalid operand; Unsuitable value for right operand: number required."},
      {"[\"a\u0301\", 1\r\n, \"\t\"][3] + x",
       "(unknown number) | t.hcl:2,7-10: Invalid index; The given key does not identify an element in this collection "
       "value. | t.hcl:2,13-14: Variables not allowed; Variables may not be used here."},
      {"\"\u0301\" * \"e\u0301\"",
       "(unknown number) | t.hcl:1,1-3: Invalid operand; Unsuitable value for left operand: a number is required. | "
       "t.hcl:1,6-9: Invalid operand; Unsuitable value for right operand: a number is required."},
  });
}

TEST(EvaluateTest, Operators) {
  // Arithmetic is decimal, so 0.1 + 0.2 is exactly 0.3, and a remainder takes the sign of the
  // dividend. Arithmetic converts numeric strings, but equality does not: "1" + 2 is 3 while 1 ==
  // "1" is false. Strings compare equal when they differ only in Unicode composition. Both
  // operands are checked before giving up, so two bad ones give two diagnostics. A null operand
  // passes that check and fails in the operation itself, which is why its range covers the whole
  // expression.
  check({
      {"0.1 + 0.2", "0.3"},
      {"2 * 3 + 4", "10"},
      {"(2 + 3) * 4", "20"},
      {"10 - 2 - 3", "5"},
      {"7 / 2", "3.5"},
      {"-7 % 3", "-1"},
      {"\"1\" + 2", "3"},
      {"1 < 2", "true"},
      {"3 >= 4", "false"},
      {"true && false || true", "true"},
      {"!true", "false"},
      {"\"true\" && true", "true"},
      {"1 == 1.0", "true"},
      {"1 == \"1\"", "false"},
      {"[1, \"a\"] == [1, \"a\"]", "true"},
      {"{a = 1} != {a = 2}", "true"},
      {"null == null", "true"},
      {"\"\\u00e9\" == \"e\\u0301\"", "true"},
      {"1 + \"a\"",
       "(unknown number) | t.hcl:1,5-8: Invalid operand; Unsuitable value for right operand: a number is required."},
      {"true + [1]",
       "(unknown number) | t.hcl:1,1-5: Invalid operand; Unsuitable value for left operand: number required. | "
       "t.hcl:1,8-11: Invalid operand; Unsuitable value for right operand: number required."},
      {"1 && true", "(unknown bool) | t.hcl:1,1-2: Invalid operand; Unsuitable value for left operand: bool required."},
      {"\"yes\" || true",
       "(unknown bool) | t.hcl:1,1-6: Invalid operand; Unsuitable value for left operand: a bool is required."},
      {"1 / 0", "(unknown number) | t.hcl:1,1-6: Operation failed; Error during operation: division by zero."},
      {"null + 1",
       "(unknown number) | t.hcl:1,1-9: Operation failed; Error during operation: argument must not be null."},
      {"-\"a\"",
       "(unknown number) | t.hcl:1,2-5: Invalid operand; Unsuitable value for unary operand: a number is required."},
      {"!1", "(unknown bool) | t.hcl:1,2-3: Invalid operand; Unsuitable value for unary operand: bool required."},
      // An unknown operand gives an unknown result and no second diagnostic.
      {"x + 1", "(unknown number) | t.hcl:1,1-2: Variables not allowed; Variables may not be used here."},
      {"x == 1", "(unknown bool) | t.hcl:1,1-2: Variables not allowed; Variables may not be used here."},
  });
}

TEST(EvaluateTest, Templates) {
  // A template that is a single interpolation yields the inner value with its type, so "${1}" is a
  // number. A second part, even an empty string, forces text: "${""}${true}" gives "true" in
  // quotes. Loops over objects go in key order, so {b = 2, a = 1} gives a1b2. An if directive
  // without else contributes nothing when false. A bad condition or collection makes the whole
  // text unknown, unlike a null part.
  check({
      {R"("a${1.50}b${true}")", R"("a1.5btrue")"},
      {R"("${true}")", "true"},
      {R"("${1}")", "1"},
      {R"("${null}")", "null"},
      {R"("${[1]}")", "[1]"},
      {R"("${""}${true}")", R"("true")"},
      {R"("%{if 1 < 2}yes%{else}no%{endif}")", R"("yes")"},
      {R"("%{if false}yes%{endif}")", R"("")"},
      {R"("%{for i, v in ["a", "b"]}${i}=${v};%{endfor}")", R"("0=a;1=b;")"},
      {R"("%{for k, v in {b = 2, a = 1}}${k}${v}%{endfor}")", R"("a1b2")"},
      // A part that cannot be included is reported and left out: the rest is
      // a known text, so no consumer reports the same mistake again.
      {R"("a${null}b")",
       "\"ab\" | t.hcl:1,5-9: Invalid template interpolation value; The expression result is null. Cannot "
       "include a null value in a string template."},
      {R"("a${[1]}")",
       "\"a\" | t.hcl:1,5-8: Invalid template interpolation value; Cannot include the given value in a "
       "string template: string required."},
      {R"("a${x}")", "(unknown string) | t.hcl:1,5-6: Variables not allowed; Variables may not be used here."},
      {R"("%{if null}a%{endif}")",
       "(unknown string) | t.hcl:1,7-11: Null condition; The condition value is null. Conditions must either be true "
       "or false."},
      {R"("%{for v in 1}a%{endfor}")",
       "(unknown string) | t.hcl:1,13-14: Iteration over non-iterable value; A value of type number cannot be used as "
       "the collection in a 'for' expression."},
  });
}

TEST(EvaluateTest, ConditionalsAndFor) {
  // Both branches settle the result type, so `true ? 1 : "a"` gives the string "1", and two
  // objects are merged with null for the attribute the chosen one lacks. Errors in the branch not
  // taken are dropped, yet that branch still types a failure: `true ? x : 1` is an unknown number.
  // A failing 'for' gives an unknown value instead of a partial collection, and its null 'if'
  // clause is reported once although there are two elements. Loop variables are in scope even
  // without a context, so `vv` gets a suggestion.
  check({
      {R"(true ? 1 : "a")", R"("1")"},
      {"false ? 1 : 2", "2"},
      {R"(true ? [] : ["a"])", "[]"},
      {R"(false ? {a = 1} : {b = "x"})", R"({a = null, b = "x"})"},
      {"false ? x : 1", "1"},
      {"true ? x : 1", "(unknown number) | t.hcl:1,8-9: Variables not allowed; Variables may not be used here."},
      {"null ? 1 : 2",
       "(unknown number) | t.hcl:1,1-5: Null condition; The condition value is null. Conditions must either be true or "
       "false."},
      {"1 ? 1 : 2",
       "(unknown number) | t.hcl:1,1-2: Incorrect condition type; The condition expression must be of type bool."},
      {"true ? 1 : [1]",
       "(unknown) | t.hcl:1,8-15: Inconsistent conditional result types; The true and false result expressions must "
       "have consistent types. The 'true' value is number, but the 'false' value is tuple."},
      {R"(true ? "a" : false)", R"("a")"},
      {R"([for v in ["a", "b"]: v])", R"(["a", "b"])"},
      {R"([for i, v in ["a", "b"]: i])", "[0, 1]"},
      {R"({for i, v in ["a", "b"]: v => i})", "{a = 0, b = 1}"},
      {R"({for i, v in ["a", "a", "b"]: v => i...})", "{a = [0, 1], b = [2]}"},
      {R"([for i, v in ["a", "b", "c"]: v if i < 2])", R"(["a", "b"])"},
      {R"([for k, v in {b = 1, a = 2}: "${k}${v}"])", R"(["a2", "b1"])"},
      {R"({for i, v in ["a", "a"]: v => i})",
       "(unknown) | t.hcl:1,26-27: Duplicate object key; Two different items produced the key \"a\" in this 'for' "
       "expression. If duplicates are expected, use the ellipsis (...) after the value expression to enable grouping "
       "by key."},
      {"[for v in null: v]",
       "(unknown) | t.hcl:1,11-15: Iteration over null value; A null value cannot be used as the collection in a 'for' "
       "expression."},
      {"[for v in [1]: vv]",
       "(unknown) | t.hcl:1,16-18: Unknown variable; There is no variable named \"vv\". Did you mean \"v\"?"},
      {"[for v in [1, 2]: v if null]",
       "(unknown) | t.hcl:1,24-28: Condition is null; The value of the 'if' clause must not be null."},
      {"[for v in [1]: v if \"maybe\"]",
       "(unknown) | t.hcl:1,21-28: Invalid 'for' condition; The 'if' clause value is invalid: a bool is required."},
      {"{for v in [null]: v => 1}",
       "(unknown) | t.hcl:1,19-20: Invalid object key; Key expression in 'for' expression must not produce a null "
       "value."},
      {"{for v in [[1]]: v => 1}",
       "(unknown) | t.hcl:1,18-19: Invalid object key; The key expression produced an invalid result: string "
       "required."},
      {"{(null) = 1}", "(unknown) | t.hcl:1,2-8: Null value as key; Can't use a null value as a key."},
      {"{([1]) = 1}", "(unknown) | t.hcl:1,2-7: Incorrect key type; Can't use this value as a key: string required."},
  });
}

TEST(EvaluateTest, IndexAttributesAndSplats) {
  // Has no final period because some rows continue it with a colon and a more exact reason.
  const std::string noElement = "Invalid index; The given key does not identify an element in this collection value";
  // The two splats differ in what follows them: `.*.a[0]` collects [[5, 6], [7]] and then takes
  // element 0, giving [5, 6], while `[*]` applies later steps, a nested splat included, to each
  // element. A splat on a single value treats it as a list of one, and on null as an empty list.
  // The index 18446744073709551616 is 2 to the power 64: narrowed to 64 bits it would wrap to 0
  // and wrongly find the first element.
  check({
      {"[1, 2, 3][1]", "2"},
      {"[1, 2, 3][\"2\"]", "3"},
      {"[10, 20].1", "20"},
      {"{a = 1}[\"a\"]", "1"},
      {"{a = {b = [5]}}.a.b[0]", "5"},
      {"[{a = 1}, {a = 2}][*].a", "[1, 2]"},
      {"[{a = 1}, {a = 2}].*.a", "[1, 2]"},
      {"{a = 1}[*].a", "[1]"},
      {"null[*]", "[]"},
      {"[{b = [{c = 1}, {c = 2}]}, {b = [{c = 3}]}][*].b[*].c", "[[1, 2], [3]]"},
      {"[{a = [5, 6]}, {a = [7]}].*.a[0]", "[5, 6]"},
      {"[1][2]", "(unknown) | t.hcl:1,4-7: " + noElement + "."},
      {"[1, 2][18446744073709551616]", "(unknown) | t.hcl:1,7-29: " + noElement + "."},
      {"[1][-1]", "(unknown) | t.hcl:1,4-8: " + noElement + ": a negative number is not a valid index for a sequence."},
      {"[1][0.5]", "(unknown) | t.hcl:1,4-9: " + noElement +
                       ": indexing a sequence requires a whole number, but the given index has a fractional part."},
      {"[][0]", "(unknown) | t.hcl:1,3-6: " + noElement + "."},
      {"[][-1]", "(unknown) | t.hcl:1,3-7: " + noElement + ": a negative number is not a valid index for a sequence."},
      {"[1][\"a\"]", "(unknown) | t.hcl:1,4-9: " + noElement + ": a number is required."},
      {"{abc = 1}[\"abd\"]", "(unknown) | t.hcl:1,10-17: " + noElement + ". Did you mean \"abc\"?"},
      {"1[0]", "(unknown) | t.hcl:1,2-5: Invalid index; This value does not have any indices."},
      {"null[0]",
       "(unknown) | t.hcl:1,5-8: Attempt to index null value; This value is null, so it does not have any indices."},
      {"[1][null]", "(unknown) | t.hcl:1,4-10: Invalid index; Can't use a null value as an indexing key."},
      {"{a = 1}.b",
       "(unknown) | t.hcl:1,8-10: Unsupported attribute; This object does not have an attribute named \"b\"."},
      {"[1].b", "(unknown) | t.hcl:1,4-6: Unsupported attribute; This value does not have any attributes."},
      {"\"s\".b",
       "(unknown) | t.hcl:1,4-6: Unsupported attribute; Can't access attributes on a primitive-typed value (string)."},
      {"null.b",
       "(unknown) | t.hcl:1,5-7: Attempt to get attribute from null value; This value is null, so it does not have any "
       "attributes."},
      {"x.y[0]", "(unknown) | t.hcl:1,1-2: Variables not allowed; Variables may not be used here."},
      {"upper(\"a\")", "(unknown) | t.hcl:1,1-11: Function calls not allowed; Functions may not be called here."},
  });
}

TEST(EvaluateTest, VariablesAndFunctions) {
  EvalContext ctx;
  ctx.variables["x"] = Value::number(5);
  // Unknown from the start and without a diagnostic, so rows using it show that unknown values
  // pass through operators and calls silently.
  ctx.variables["later"] = Value::unknown();
  ctx.variables["server"] = Value::object({{"name", Value::string("sql01")}});
  // Reading args[0] unchecked relies on the evaluator refusing a wrong argument count before the
  // call, which the `upper()` and two-argument rows confirm. The parameter name "s" appears in the
  // message for a missing argument.
  ctx.functions["upper"] = Function{{"s"}, "", [](const std::vector<Value>& args) -> hcl::Result<Value> {
                                      std::string s = args[0].asString();
                                      // The cast to unsigned char is required because std::toupper
                                      // is undefined for negative values other than EOF, which
                                      // bytes above 127 may be when char is signed.
                                      for (char& c : s)
                                        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                                      return Value::string(s);
                                    }};
  // With no positional parameters and a variadic name, this accepts however many arguments are
  // given, including those expanded from a tuple with `...`.
  ctx.functions["join"] = Function{{}, "parts", [](const std::vector<Value>& args) -> hcl::Result<Value> {
                                     std::string out;
                                     for (const auto& a : args) out += a.asString();
                                     return Value::string(out);
                                   }};
  // Turns its argument into the error, so the row can check that the message ends up after
  // "failed:" with a range over the whole call.
  ctx.functions["fail"] = Function{{"why"}, "", [](const std::vector<Value>& args) -> hcl::Result<Value> {
                                     return hcl::Fail(hcl::Error(args[0].asString()));
                                   }};
  check(
      {
          {"x + 1", "6"},
          {"\"${server.name}:${x}\"", R"("sql01:5")"},
          {"upper(\"a\")", R"("A")"},
          {"join(\"a\", \"b\", \"c\")", R"("abc")"},
          {"join([\"a\", \"b\"]...)", R"("ab")"},
          {"upper(later)", "(unknown)"},
          {"later + 1", "(unknown number)"},
          {"[for v in [1]: v + x]", "[6]"},
          {"y", "(unknown) | t.hcl:1,1-2: Unknown variable; There is no variable named \"y\". Did you mean \"x\"?"},
          {"uper(\"a\")",
           "(unknown) | t.hcl:1,1-5: Call to unknown function; There is no function named \"uper\". Did you mean "
           "\"upper\"?"},
          {"upper()",
           "(unknown) | t.hcl:1,7-8: Not enough function arguments; Function \"upper\" expects 1 argument(s). Missing "
           "value for \"s\"."},
          {"upper(\"a\", \"b\")",
           "(unknown) | t.hcl:1,12-15: Too many function arguments; Function \"upper\" expects only 1 argument(s)."},
          {"join(null...)",
           "(unknown) | t.hcl:1,6-10: Invalid expanding argument value; The expanding argument (indicated by ...) must "
           "not be null."},
          {"join(\"a\"...)",
           "(unknown) | t.hcl:1,6-9: Invalid expanding argument value; The expanding argument (indicated by ...) must "
           "be of a tuple, list, or set type."},
          {"fail(\"boom\")",
           "(unknown) | t.hcl:1,1-13: Error in function call; Call to function \"fail\" failed: boom."},
      },
      &ctx);
}

TEST(EvaluateTest, HostileInputStaysBounded) {
  // A very long left-leaning chain is evaluated without deep recursion
  // (built by hand: the parser refuses a tree this large for so short a text).
  {
    // Only the spans refer to this text, so three characters serve the whole tree: each literal
    // covers the first "1" and each sum covers all of "1+1".
    Source src("chain.hcl", "1+1");
    syntax::Arena arena;
    // Each call allocates a new node, so no literal is shared between sums. The arena owns the
    // nodes and must outlive the evaluation.
    auto one = [&] {
      return arena.make<syntax::Expr>(syntax::LiteralExpr{syntax::LiteralKind::Number, false, "1"}, Span{0, 1});
    };
    syntax::Expr* chain = one();
    // The previous chain becomes the left operand each time. Starting from one literal, 99,999
    // additions follow, so the sum is 100000.
    for (int i = 1; i < 100000; ++i) {
      chain = arena.make<syntax::Expr>(syntax::BinaryExpr{syntax::Op::Add, chain, one()}, Span{0, 3});
    }
    Diagnostics diags;
    // The 'not' tree below, built with just as many steps, is refused as too deep. A known sum
    // here shows that left operands do not count as nesting in the same way.
    EXPECT_EQ(evaluate(*chain, src, nullptr, diags).describe(), "100000");
    EXPECT_TRUE(diags.empty()) << diags.text();
  }

  // Nested 'for' expressions whose result would be huge stop with one diagnostic.
  std::string items = "[";
  // Builds "[0,1,...,999]", with a comma before each item but the first.
  for (int i = 0; i < 1000; ++i) items += (i ? "," : "") + std::to_string(i);
  items += "]";
  std::string nested = "[for a in " + items + ": [for b in " + items + ": a]]";
  // Unchecked, this would yield a million elements. The range shows where the step budget ran out:
  // the inner list starts at column 3914, and column 5797 is its element 498, so evaluation
  // stopped while rereading that list for a later `a`. Changing what counts as a step, or the
  // limit, moves this range.
  EXPECT_EQ(evalText(nested),
            "(unknown) | t.hcl:1,5797-5800: Expression too complex; Evaluating this expression takes "
            "more steps than allowed.");

  // A tree nested deeper than the evaluator goes (built by hand: the parser
  // refuses such nesting itself).
  syntax::Arena arena;
  // Built without a span, as are the nodes around it, which is why the expected range is the empty
  // one at the start, 1,1-1.
  syntax::Expr* e = arena.make<syntax::Expr>(syntax::LiteralExpr{syntax::LiteralKind::Bool, false, {}});
  for (int i = 0; i < 100000; ++i) e = arena.make<syntax::Expr>(syntax::UnaryExpr{syntax::Op::Not, e});
  Source src("deep.hcl", "!");
  Diagnostics diags;
  EXPECT_EQ(evaluate(*e, src, nullptr, diags).describe(), "(unknown)");
  // Exactly one diagnostic is expected: the unknown value from the depth limit travels up through
  // the enclosing operators without being reported again.
  EXPECT_EQ(diags.text(), "deep.hcl:1,1-1: Expression too complex; This expression is nested too deeply to evaluate.");
}

}  // namespace
}  // namespace hcl
