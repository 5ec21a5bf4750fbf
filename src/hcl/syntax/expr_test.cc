/*
 * Checks the parsing of lone expressions through tables of input and expected text. Valid inputs
 * are compared by the dump of their tree, broken ones by the diagnostics they produce, and a last
 * table checks the span that startSpan picks from a tree. The tests share one Case type, and the
 * diagnostic tables also share exprDiags, which adds a check of positions to the comparison.
 * Positions read as line, start column and end column, counted from 1 with the end exclusive, so
 * 1,3-4 is the single character in column 3.
 */
#include <gtest/gtest.h>

#include "hcl/syntax/dump.h"
#include "hcl/syntax/parser.h"
#include "hcl/syntax/start_span.h"
#include "hcl/testing/range_check.h"

namespace hcl::syntax {
namespace {

// What `want` holds depends on the test: a dump of the tree, the text of the report, or a range.
// String literals fill both fields, so the pointers stay valid for the whole run.
struct Case {
  const char* input;
  const char* want;
};

// The report, then any diagnostic whose range a fresh source would place
// elsewhere.
std::string exprDiags(const std::string& input) {
  // Only the diagnostics are kept. The rest of the Parsed temporary is destroyed at the end of
  // this statement, so the text below is produced after it is gone.
  Diagnostics diags = parseExpression(input, "e.hcl").diags;
  // The second part has to be empty for a case to pass. A range that a fresh source places
  // elsewhere adds text here, and the comparison fails even when the message itself is as
  // expected.
  return diags.text() + test::rangeMismatches(diags, input);
}

// Each input must parse without a diagnostic and give exactly this tree. The dump brackets every
// operation, so a wrong precedence cannot hide: in a || b && c == d < e + f * g each operator
// binds tighter than the one to its left, and the brackets therefore nest to the right. Operators
// of equal rank group from the left, as in ((x / y) * z), but conditionals group from the right,
// so the second "?" belongs to the false branch of the first.
TEST(ParseExpression, Shapes) {
  // Some pairs differ by little in the source but not in meaning. In a.*.b[0] the index applies to
  // the result of the splat, while in a[*].b[0] it applies to each item. In the "<<-" heredoc the
  // smallest indent is 4 and the blank line does not count towards it, so a line indented by 6
  // keeps 2 spaces. A "~" trims literal text beside it but does not reach into the string of a
  // neighbouring interpolation: " world" keeps its space. Doubled "$$" or "%%" is an escape only
  // before "{".
  const Case cases[] = {
      {"1.5e3", "1.5e3"},
      {"true", "true"},
      {"null", "null"},
      {"a + b * c - d", "((a + (b * c)) - d)"},
      {"x / y * z", "((x / y) * z)"},
      {"a || b && c == d < e + f * g", "(a || (b && (c == (d < (e + (f * g))))))"},
      {"-46 + 5", "((-46) + 5)"},
      {"!!a.b", "(!(!a.b))"},
      {"a ? b : c ? d : e", "(a ? b : (c ? d : e))"},
      {"(a + b) * c", "(paren((a + b)) * c)"},
      {"a.b[0][\"k\"].c", "a.b[0][tmpl[\"k\"]].c"},
      {"a[b]", "index(a, b)"},
      {"a[b].c", "rel(index(a, b)).c"},
      {"a.0.b", "a[0].b"},
      {"f(1).x", "rel(f(1)).x"},
      {"a.*.b.c", "splat(a; rel(*).b.c)"},
      {"a.*.b[0]", "rel(splat(a; rel(*).b))[0]"},
      {"a[*].b[0]", "splat(a; rel(*).b[0])"},
      {"a[*]", "splat(a; *)"},
      {"f()", "f()"},
      {"f(1, \"x\", g(2),)", "f(1, tmpl[\"x\"], g(2))"},
      {"f(a, b...)", "f(a, b...)"},
      {"[]", "[]"},
      {"[1, [2, 3],\n 4,]", "[1, [2, 3], 4]"},
      {"{}", "{}"},
      {"{a = 1, \"b\" = 2\n (c) : 3\n}", "{a = 1, tmpl[\"b\"] = 2, paren(c) = 3}"},
      {"[for v in x: v]", "[for v in x: v]"},
      {"[for i, v in x: v if i < 2]", "[for i, v in x: v if (i < 2)]"},
      {"{for k, v in x: v => k...}", "{for k, v in x: v => k...}"},
      {"[(for), foo]", "[paren(for), foo]"},
      {"\"a${b}c\"", "tmpl[\"a\", b, \"c\"]"},
      {"\"${true}\"", "wrap(true)"},
      {"\"\"", "tmpl[]"},
      {"\"${\"${true}\"}\"", "wrap(wrap(true))"},
      {"\"${\"\"}${true}\"", "tmpl[tmpl[], true]"},
      {"\"\\n\\r\\t\\\"\\\\ \\u00e9 \\U0001F600\"", "tmpl[\"\\n\\r\\t\\\"\\\\ é 😀\"]"},
      {"\"$${a} %%{b} $ % $$\"", "tmpl[\"${a} %{b} $ % $$\"]"},
      {"\"hello ${~ \"world\" }\"", "tmpl[\"hello\", tmpl[\"world\"]]"},
      {"\"%{ if true ~} hello %{~ endif }\"", "tmpl[if(true; tmpl[\"hello\"])]"},
      {"\"${\"hello\" ~}${\" world\"}\"", "tmpl[tmpl[\"hello\"], tmpl[\" world\"]]"},
      {"\"%{if a}x%{else}y%{endif}\"", "tmpl[if(a; tmpl[\"x\"]; tmpl[\"y\"])]"},
      {"\"%{for k, v in m}${k}=${v};%{endfor}\"", "tmpl[for(k, v in m; tmpl[k, \"=\", v, \";\"])]"},
      {"\"%{for v in [true]}${v}%{endfor}\"", "tmpl[for(v in [true]; tmpl[v])]"},
      {"<<EOT\nhello \\n ${x}\nEOT\n", "heredoc[\"hello \\\\n \", x, \"\\n\"]"},
      {"<<EOT\nEOT", "heredoc[]"},
      {"<<-EOT\n    a\n\n      b\n    EOT\n", "heredoc[\"a\\n\\n  b\\n\"]"},
      {"<<-EOT\n  a\n  %{if x}b%{endif}\n  EOT\n", "heredoc[\"a\\n\", if(x; tmpl[\"b\"]), \"\\n\"]"},
      {"<<EOT\n  EOTX\n  EOT\n", "heredoc[\"  EOTX\\n\"]"},
  };
  for (const auto& c : cases) {
    Parsed p = parseExpression(c.input, "e.hcl");
    // The tree is dereferenced before the diagnostics are looked at, so these inputs must all
    // yield an expression. The input is added to the message because the table's rows share this
    // one line.
    EXPECT_EQ(dump(*p.file->expr), c.want) << c.input;
    EXPECT_TRUE(p.diags.empty()) << c.input << "\n" << p.diags.text();
  }
}

// Pins both the wording and the place of each report. Where one input causes several, the text
// shows the first and counts the others, so a follow-up error that appears or goes away changes
// the result as well. Inputs that end too early come in two sorts: a missing operand or bracket is
// reported as an empty range at the end, such as 1,6-6 for "a ? b", while an unclosed list, object
// or call is reported at its opening token.
TEST(ParseExpression, Diagnostics) {
  const Case cases[] = {
      {"", "e.hcl:1,1-1: Missing expression; Expected the start of an expression, but found the end of the file."},
      {"1 2",
       "e.hcl:1,3-4: Extra characters after expression; An expression was successfully parsed, but extra characters "
       "were found after it."},
      {"a ? b",
       "e.hcl:1,6-6: Missing false expression in conditional; The conditional operator (...?...:...) requires a "
       "false expression, delimited by a colon."},
      {"1.2.3", "e.hcl:1,1-6: Invalid number literal; Failed to recognize the value of this number literal."},
      {"a.0.1",
       "e.hcl:1,3-6: Invalid legacy index syntax; When using the legacy index syntax, chaining two indexes together "
       "is not permitted. Use the proper index syntax instead, like [0][1]."},
      {"a.*.b.0.1",
       "e.hcl:1,7-10: Invalid legacy index syntax; When using the legacy index syntax, chaining two indexes together "
       "is not permitted. Use the proper index syntax with a full splat expression [*] instead, like [0][1]."},
      {"a.*.*",
       "e.hcl:1,5-6: Nested splat expression not allowed; A splat expression (*) cannot be used inside another "
       "attribute-only splat expression."},
      {"a.\"b\"", "e.hcl:1,3-4: Invalid attribute name; An attribute name is required after a dot."},
      {"a[*",
       "e.hcl:1,4-4: Missing close bracket on splat index; The star for a full splat operator must be immediately "
       "followed by a closing bracket (\"]\")."},
      {"a[1 2]",
       "e.hcl:1,6-7: Missing close bracket on index; The index operator must end with a closing bracket (\"]\")."},
      {"(a b)", "e.hcl:1,4-5: Unbalanced parentheses; Expected a closing parenthesis to terminate the expression."},
      {"f(a... b)",
       "e.hcl:1,4-7: Missing closing parenthesis; An expanded function argument (with ...) must be immediately "
       "followed by closing parentheses."},
      {"f(a",
       "e.hcl:1,1-3: Unterminated function call; There is no closing parenthesis for this function call before the "
       "end of the file. This may be caused by incorrect parethesis nesting elsewhere in this file."},
      {"f(a b)",
       "e.hcl:1,5-6: Missing argument separator; A comma is required to separate each function argument from the "
       "next."},
      {"[1, 2",
       "e.hcl:1,1-2: Unterminated tuple constructor expression; There is no corresponding closing bracket before the "
       "end of the file. This may be caused by incorrect bracket nesting elsewhere in this file."},
      {"[1 2]", "e.hcl:1,4-5: Missing item separator; Expected a comma to mark the beginning of the next item."},
      {"{a}",
       "e.hcl:1,3-4: Missing key/value separator; Expected an equals sign (\"=\") to mark the beginning of the "
       "attribute value."},
      {"{a b = 1}",
       "e.hcl:1,4-5: Missing key/value separator; Expected an equals sign (\"=\") to mark the beginning of the "
       "attribute value. If you intended to given an attribute name containing periods or spaces, write the name in "
       "quotes to create a string literal."},
      {"{a, b}",
       "e.hcl:1,3-4: Missing attribute value; Expected an attribute value, introduced by an equals sign (\"=\")."},
      {"{a = 1 b = 2}",
       "e.hcl:1,8-9: Missing attribute separator; Expected a newline or comma to mark the beginning of the next "
       "attribute."},
      {"{a = 1",
       "e.hcl:1,1-2: Unterminated object constructor expression; There is no corresponding closing brace before the "
       "end of the file. This may be caused by incorrect brace nesting elsewhere in this file."},
      {"[for 1 in x: 1]", "e.hcl:1,6-7: Invalid 'for' expression; For expression requires variable name after 'for'."},
      {"[for a, 1 in x: 1]",
       "e.hcl:1,9-10: Invalid 'for' expression; For expression requires value variable name after comma."},
      {"[for a x: 1]",
       "e.hcl:1,8-9: Invalid 'for' expression; For expression requires the 'in' keyword after its name declarations."},
      {"[for a in x 1]",
       "e.hcl:1,13-14: Invalid 'for' expression; For expression requires a colon after the collection expression."},
      {"[for a in x: a b]",
       "e.hcl:1,16-17: Invalid 'for' expression; Extra characters after the end of the 'for' expression."},
      {"[for a in x: a => a]",
       "e.hcl:1,14-15: Invalid 'for' expression; Key expression is not valid when building a tuple."},
      {"[for a in x: a...]",
       "e.hcl:1,15-18: Invalid 'for' expression; Grouping ellipsis (...) cannot be used when building a tuple."},
      {"{for a in x: a}",
       "e.hcl:1,14-15: Invalid 'for' expression; Key expression is required when building an object."},
      {"\"\\q\"", "e.hcl:1,2-4: Invalid escape sequence; The symbol \"q\" is not a valid escape sequence selector."},
      {"\"\\u12\"",
       "e.hcl:1,2-6: Invalid escape sequence; The \\u escape sequence must be followed by four hexadecimal digits."},
      {"\"\\U0001F6\"",
       "e.hcl:1,2-10: Invalid escape sequence; The \\U escape sequence must be followed by eight hexadecimal digits."},
      {"\"\\uD800\"", "e.hcl:1,2-8: Invalid escape sequence; Cannot encode character U+d800 in UTF-8."},
      {"\"\\U00110000\"", "e.hcl:1,2-12: Invalid escape sequence; Cannot encode character U+110000 in UTF-8."},
      {"\"a\\",
       "e.hcl:1,3-4: Invalid escape sequence; Backslash must be followed by an escape sequence selector character., "
       "and 1 other diagnostic(s)"},
      {"\"say \\\\\"hi\\\\\"\"",
       "e.hcl:1,11-12: Invalid character; This character is not used within the language., and 2 other "
       "diagnostic(s)"},
  };
  for (const auto& c : cases) EXPECT_EQ(exprDiags(c.input), c.want) << c.input;
}

// Covers errors in interpolations and in the if and for directives. Many messages about unbalanced
// directives quote the position of the opening one inside their text, so such a row checks two
// ranges: where the problem was noticed and where the construct began.
TEST(ParseExpression, TemplateDiagnostics) {
  // In the row for an if without endif, the directive fills columns 2 to 8 and x is column 9, so
  // the report lands on the closing quote, 10-11, and names 2-9 as the start. An unclosed "${" is
  // reported at its own two characters, with a message that differs between a quoted template and
  // a heredoc. A colon after the expression gets its own advice about escaping, and a misspelt
  // keyword gets a suggestion for "fi" but none for "whatever".
  const Case cases[] = {
      {"\"${a\"",
       "e.hcl:1,2-4: Unclosed template interpolation sequence; There is no closing brace for this interpolation "
       "sequence before the end of the quoted template. This might be caused by incorrect nesting inside the given "
       "expression."},
      {"<<EOT\n${a",
       "e.hcl:2,1-3: Unclosed template interpolation sequence; There is no closing brace for this interpolation "
       "sequence before the end of the file. This might be caused by incorrect nesting inside the given expression."},
      {"\"${a:b}\"",
       "e.hcl:1,5-6: Extra characters after interpolation expression; Template interpolation doesn't expect a colon "
       "at this location. Did you intend this to be a literal sequence to be processed as part of another language? "
       "If so, you can escape it by starting with \"$${\" instead of just \"${\"."},
      {"\"${a b}\"",
       "e.hcl:1,6-7: Extra characters after interpolation expression; Expected a closing brace to end the "
       "interpolation expression, but found extra characters.\n\nThis can happen when you include interpolation "
       "syntax for another language, such as shell scripting, but forget to escape the interpolation start token. If "
       "this is an embedded sequence for another language, escape it by starting with \"$${\" instead of just "
       "\"${\"."},
      {"\"%{1}\"",
       "e.hcl:1,4-5: Invalid template directive; A template directive keyword (\"if\", \"for\", etc) is expected at "
       "the beginning of a %{ sequence."},
      {"\"%{fi a}\"",
       "e.hcl:1,4-6: Invalid template control keyword; \"fi\" is not a valid template control keyword. Did you mean "
       "\"if\"?"},
      {"\"%{whatever}\"",
       "e.hcl:1,4-12: Invalid template control keyword; \"whatever\" is not a valid template control keyword."},
      {"\"%{for 1}\"", "e.hcl:1,8-9: Invalid 'for' directive; For directive requires variable name after 'for'."},
      {"\"%{for a,}\"",
       "e.hcl:1,10-11: Invalid 'for' directive; For directive requires value variable name after comma."},
      {"\"%{for a x}\"", "e.hcl:1,10-11: Invalid 'for' directive; For directive requires 'in' keyword after names."},
      {"\"%{else x}\"",
       "e.hcl:1,9-10: Extra characters in else marker; Expected a closing brace to end the sequence, but found extra "
       "characters., and 1 other diagnostic(s)"},
      {"\"%{endif}\"",
       "e.hcl:1,2-10: Unexpected endif directive; The control directives within this template are unbalanced."},
      {"\"%{if a}x\"",
       "e.hcl:1,10-11: Unexpected end of template; The if directive at e.hcl:1,2-9 is missing its corresponding "
       "endif directive."},
      {"\"%{if a}%{else}%{else}%{endif}\"",
       "e.hcl:1,16-23: Unexpected else directive; Already in the else clause for the if started at e.hcl:1,2-9., and 1 "
       "other diagnostic(s)"},
      {"\"%{if a}%{endfor}\"",
       "e.hcl:1,9-18: Unexpected endfor directive; Expecting an endif directive for the if started at e.hcl:1,2-9."},
      {"\"%{for a in b}\"",
       "e.hcl:1,15-16: Unexpected end of template; The for directive at e.hcl:1,2-15 is missing its corresponding "
       "endfor directive."},
      {"\"%{for a in b}%{else}%{endfor}\"",
       "e.hcl:1,15-22: Unexpected else directive; An else clause is not expected for a for directive., and 1 other "
       "diagnostic(s)"},
      {"\"%{for a in b}%{endif}\"",
       "e.hcl:1,15-23: Unexpected endif directive; Expecting an endfor directive corresponding to the for directive "
       "at e.hcl:1,2-15."},
  };
  // Expectations that fail here do not stop the loop, so one run lists every row that differs.
  for (const auto& c : cases) EXPECT_EQ(exprDiags(c.input), c.want) << c.input;
}

// The part of an expression that value diagnostics point at.
TEST(StartSpan, ByKind) {
  // A quoted string gives its content without the quotes, 2-5 for "abc", and an empty one gives an
  // empty range just after the closing quote. Parentheses are looked through, so ("") gives 4-4.
  // Operators and conditionals use their leftmost operand, and do so by its own rule: "x" == "y"
  // gives 2-3. Lists, objects and calls give only their opening token, which for upper("a") is the
  // name with its bracket, 1-7. With two splats in a row the first marker is chosen, 6-9.
  const Case cases[] = {
      {"\"abc\"", "e.hcl:1,2-5"},
      {"\"\"", "e.hcl:1,3-3"},
      {"(\"\")", "e.hcl:1,4-4"},
      {"\"${x}\"", "e.hcl:1,1-7"},
      {"\"a${x}\"", "e.hcl:1,2-3"},
      {"<<EOT\nline one\nline two\nEOT\n", "e.hcl:2,1-4,1"},
      {"<<EOT\nEOT\n", "e.hcl:2,1-1"},
      {"1433", "e.hcl:1,1-5"},
      {"true", "e.hcl:1,1-5"},
      {"null", "e.hcl:1,1-5"},
      {"sql01", "e.hcl:1,1-6"},
      {"a.b.c", "e.hcl:1,1-6"},
      {"[\"a\", 1]", "e.hcl:1,1-2"},
      {"{a = 1}", "e.hcl:1,1-2"},
      {"[for v in x: v]", "e.hcl:1,1-2"},
      {"upper(\"a\")", "e.hcl:1,1-7"},
      {"1 + 2 * 3", "e.hcl:1,1-2"},
      {"\"x\" == \"y\"", "e.hcl:1,2-3"},
      {"-1", "e.hcl:1,1-2"},
      {"!true", "e.hcl:1,1-2"},
      {"a ? 1 : 2", "e.hcl:1,1-2"},
      {"a[b]", "e.hcl:1,2-3"},
      {"[[1]][*][*]", "e.hcl:1,6-9"},
      {"[[1]][*].a", "e.hcl:1,6-9"},
      {"x.*.a", "e.hcl:1,2-4"},
  };
  for (const auto& c : cases) {
    Parsed p = parseExpression(c.input, "e.hcl");
    // Unlike the checks in the other tests, this one ends the test on failure, so startSpan runs
    // only on trees that parsed without a diagnostic.
    ASSERT_TRUE(p.diags.empty()) << c.input << "\n" << p.diags.text();
    // The span holds byte offsets, and the file's source turns them into lines and columns. A
    // range that crosses lines prints both ends in full, as in 2,1-4,1 for the heredoc.
    EXPECT_EQ(p.file->source->range(startSpan(*p.file->expr)).text(), c.want) << c.input;
  }
}

}  // namespace
}  // namespace hcl::syntax
