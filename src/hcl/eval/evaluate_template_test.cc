#include <gtest/gtest.h>

#include <string>

#include "hcl/eval.h"
#include "hcl/testing/range_check.h"
#include "hcl/syntax/dump.h"
#include "hcl/syntax/parser.h"

namespace hcl {
namespace {

struct Case {
  std::string in;
  std::string want;  // the value, then " | " and every diagnostic, one per " | "
};

std::string templateText(const std::string& text, const EvalContext* ctx) {
  Diagnosed<Value> r = evaluateTemplate(text, "t.tmpl", ctx);
  std::string out = r.value.describe();
  for (const auto& d : r.diags) out += " | " + d.text();
  return out + test::rangeMismatches(r.diags, text);
}

EvalContext templateContext() {
  EvalContext ctx;
  ctx.variables["name"] = Value::string("db01");
  ctx.variables["port"] = Value::number(1433);
  ctx.variables["prod"] = Value::boolean(false);
  ctx.variables["servers"] = Value::tuple({Value::string("a"), Value::string("b")});
  ctx.variables["nothing"] = Value::null();
  return ctx;
}

TEST(LoneTemplate, TextInterpolationsAndDirectives) {
  const EvalContext ctx = templateContext();
  const std::vector<Case> cases = {
      {"", R"("")"},
      {"plain text", R"("plain text")"},
      // Quotes and backslashes are text; "$${" and "%%{" escape a sequence.
      {R"(say "hi" \n $${name} %%{if})", R"("say \"hi\" \\n $${name} %%{if}")"},
      {"Hello, ${name}:${port}!", R"("Hello, db01:1433!")"},
      // A lone interpolation keeps its value's type.
      {"${port}", "1433"},
      {"${servers}", R"(["a", "b"])"},
      {"line one\r\nline ${2}\n", R"("line one\r\nline 2\n")"},
      {"%{if prod}live%{else}test%{endif}", R"("test")"},
      {"%{for i, s in servers}${i}=${s};%{endfor}", R"("0=a;1=b;")"},
      {"%{ for s in servers ~}\n  ${s}\n%{ endfor ~}\n", R"("  a\n  b\n")"},
      {"a ${~ \"b\" ~} c", R"("abc")"},
      // Reading errors, with ranges; the value is then unknown.
      // (An unclosed interpolation is reported at the template's start.)
      {"x ${name",
       "(unknown) | t.tmpl:1,1-3: Unclosed template interpolation sequence; There is no closing brace for "
       "this interpolation sequence before the end of the file. This might be caused by incorrect nesting "
       "inside the given expression."},
      {"a\n%{if prod}x",
       "(unknown) | t.tmpl:2,12-12: Unexpected end of template; The if directive at t.tmpl:2,1-11 is missing its "
       "corresponding endif directive."},
      {"x%{endfor}",
       "(unknown) | t.tmpl:1,2-11: Unexpected endfor directive; The control directives within this "
       "template are unbalanced."},
      {"%{fi prod}",
       "(unknown) | t.tmpl:1,3-5: Invalid template control keyword; \"fi\" is not a valid template "
       "control keyword. Did you mean \"if\"?"},
      // Evaluation errors, with ranges.
      {"é\n${nmae}",
       "(unknown string) | t.tmpl:2,3-7: Unknown variable; There is no variable named \"nmae\". Did you mean "
       "\"name\"?"},
      {"a${nothing}",
       "\"a\" | t.tmpl:1,4-11: Invalid template interpolation value; The expression result "
       "is null. Cannot include a null value in a string template."},
      {"%{for s in port}${s}%{endfor}",
       "(unknown string) | t.tmpl:1,12-16: Iteration over non-iterable value; A "
       "value of type number cannot be used as the collection in a 'for' expression."},
  };
  for (const auto& c : cases) EXPECT_EQ(templateText(c.in, &ctx), c.want) << c.in;
}

// Without a context, as in configuration files, names are refused.
TEST(LoneTemplate, WithoutContextNamesAreRefused) {
  EXPECT_EQ(templateText("Hello, ${name}!", nullptr),
            "(unknown string) | t.tmpl:1,10-14: Variables not allowed; Variables may not be used here.");
  EXPECT_EQ(templateText("${1 + 2} servers", nullptr), R"("3 servers")");
}

// The tree of a template on its own: literal parts and sequences, nothing
// read as the end of a heredoc.
TEST(LoneTemplate, TreeRunsToTheEndOfInput) {
  syntax::Parsed p = syntax::parseTemplate("EOT\n${a}\nEOT\n", "t.tmpl");
  EXPECT_TRUE(p.diags.empty()) << p.diags.text();
  ASSERT_NE(p.file->expr, nullptr);
  EXPECT_EQ(syntax::dump(*p.file->expr), R"(tmpl["EOT\n", a, "\nEOT\n"])");
}

}  // namespace
}  // namespace hcl
