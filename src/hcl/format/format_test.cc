#include "hcl/format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hcl {
namespace {

struct Case {
  const char* name;
  std::string in;
  std::string want;
};

// Each expected text is what the ecosystem's standard formatter writes for
// the same input.
const std::vector<Case> kCases = {
    {"aligns equals of a run", "a=1\nbbb = 2\ncc   =   3\n", "a   = 1\nbbb = 2\ncc  = 3\n"},
    {"blank line ends a run", "a = 1\nbbbb = 2\n\nc = 3\ndd = 4\n", "a    = 1\nbbbb = 2\n\nc  = 3\ndd = 4\n"},
    {"comment line ends a run", "a = 1\n# note\nbbbb = 2\n", "a = 1\n# note\nbbbb = 2\n"},
    {"block ends a run", "a = 1\nb {\n  ccc = 2\n}\ndddd = 3\n", "a = 1\nb {\n  ccc = 2\n}\ndddd = 3\n"},
    {"multi-line value ends a run", "a = 1\nlist = [\n  1,\n]\nbb = 2\n", "a = 1\nlist = [\n  1,\n]\nbb = 2\n"},
    {"end-of-line comments aligned", "a = 1 # one\nbbbb = \"x\" // two\ncc = true   # three\n",
     "a    = 1    # one\nbbbb = \"x\"  // two\ncc   = true # three\n"},
    {"indent per bracket level", "a {\nb {\nc = [\n1,\n{\nd = 2\n},\n]\n}\n}\n",
     "a {\n  b {\n    c = [\n      1,\n      {\n        d = 2\n      },\n    ]\n  }\n}\n"},
    {"call spanning lines", "x = concat(\n[1],\n  [2],\n    )\n", "x = concat(\n  [1],\n  [2],\n)\n"},
    {"spaces around operators", "x = a+b*c/d%e-f\ny = a==b&&c!=d||!e\nz = a<b?c:d\n",
     "x = a + b * c / d % e-f\ny = a == b && c != d || !e\nz = a < b ? c : d\n"},
    {"negation after operators", "x = -1\ny = [-1, -a, 2 - -3, (-4)]\nz = a * -b\n",
     "x = -1\ny = [-1, -a, 2 - -3, (-4)]\nz = a * -b\n"},
    {"no blanks inside brackets", "x = [ 1 ,2 , 3 ]\ny = f( a, b )\nz = m[ \"k\" ][ 0 ]\n",
     "x = [1, 2, 3]\ny = f(a, b)\nz = m[\"k\"][0]\n"},
    {"one blank inside one-line braces", "x = {a=1,b=2}\ny = {}\nb {c = 1}\n",
     "x = { a = 1, b = 2 }\ny = {}\nb { c = 1 }\n"},
    {"traversals and splats", "x = a . b [ 0 ] . c\ny = a[ * ].b\nz = a.*.b\nw = a.0.b\n",
     "x = a.b[0].c\ny = a[*].b\nz = a.*.b\nw = a.0.b\n"},
    {"for expressions", "x = [for k,v in m:v if v]\ny = {for k, v in m : k=>v...}\nz = [for x in [1]: x]\n",
     "x = [for k, v in m : v if v]\ny = { for k, v in m : k => v... }\nz = [for x in [1] : x]\n"},
    {"conditional", "x = a ? b : c\ny = a?b:c\n", "x = a ? b : c\ny = a ? b : c\n"},
    {"template interpolation spacing", "x = \"${ a+b } and %{ if c }yes%{ endif }\"\ny = \"${~ a ~}\"\n",
     "x = \"${a + b} and %{if c}yes%{endif}\"\ny = \"${~a~}\"\n"},
    {"object inside interpolation", "x = \"${ {a = 1} }\"\n", "x = \"${ { a = 1 } }\"\n"},
    {"heredoc body kept", "x = <<EOT\n  keep   these   blanks\n    and ${ a+b }\nEOT\ny = 1\n",
     "x = <<EOT\n  keep   these   blanks\n    and ${a + b}\nEOT\ny = 1\n"},
    {"flush heredoc kept", "b {\nx = <<-EOT\n    text\n  EOT\n}\n", "b {\n  x = <<-EOT\n    text\n  EOT\n}\n"},
    {"comments kept as written", "  #   hash   \n//   slashes\n/*  block\n   comment  */\na = 1   /* inline */\n",
     "#   hash   \n//   slashes\n/*  block\n   comment  */\na = 1 /* inline */\n"},
    {"block comment before a token", "/* c */ a = 1\nb = /* c */ 2\n", "/* c */ a = 1\nb         = /* c */ 2\n"},
    {"trailing blanks dropped", "a = 1   \nb {   \n  c = 2\t\n}  \n", "a = 1\nb {\n  c = 2\n}\n"},
    {"blank lines kept", "a = 1\n\n\n\nb = 2\n", "a = 1\n\n\n\nb = 2\n"},
    {"tabs become the indent", "b {\n\tc = 1\n\t\td = 2\n}\n", "b {\n  c = 1\n  d = 2\n}\n"},
    {"labels and empty blocks", "resource   \"a\"   \"b\"   {\n}\nempty {}\n", "resource \"a\" \"b\" {\n}\nempty {}\n"},
    {"one-line block", "b { c = 1 }\n", "b { c = 1 }\n"},
    {"dedent after closing", "x = {\n    a = 1\n          }\ny = 2\n", "x = {\n  a = 1\n}\ny = 2\n"},
    {"lines closing and opening", "x = [\n  [1,\n  2], [\n  3,\n  ],\n]\n",
     "x = [\n  [1,\n    2], [\n    3,\n  ],\n]\n"},
    {"comment after an opening bracket", "x = [ # first\n  1, # one\n  22, # two\n]\n",
     "x = [ # first\n  1,  # one\n  22, # two\n]\n"},
    {"comments in an object aligned", "o = {\n  a = 1 # x\n  bbb = 2 # y\n}\n",
     "o = {\n  a   = 1 # x\n  bbb = 2 # y\n}\n"},
    {"graphemes count one column", "é = 1\nabc = 2\n日本 = 3\n", "é   = 1\nabc = 2\n日本  = 3\n"},
    {"in before a tuple", "x = [for v in[1, 2]: v]\n", "x = [for v in [1, 2] : v]\n"},
    {"ellipsis", "x = f(a ...)\n", "x = f(a...)\n"},
    {"no newline at the end", "a=1", "a = 1"},
    {"CRLF line endings kept", "a=1\r\nbbb = 2 # c\r\nb {\r\nc = 1\r\n}\r\n",
     "a   = 1\r\nbbb = 2 # c\r\nb {\r\n  c = 1\r\n}\r\n"},
    {"unary not", "x = ! a\ny = !(a && b)\n", "x = !a\ny = !(a && b)\n"},
    {"index after a call and a paren", "x = f(a) [0]\ny = (a) [1]\n", "x = f(a)[0]\ny = (a)[1]\n"},
    {"attribute equals without a run across nesting", "a {\n  b = 1\n}\ncc = 2\n", "a {\n  b = 1\n}\ncc = 2\n"},
    {"byte-order mark kept", "﻿a=1\n", "a = 1\n"},
};

TEST(Format, CanonicalLayout) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Formatted f = format(c.in, "case.hcl");
    EXPECT_TRUE(f.diags.empty()) << f.diags.text();
    EXPECT_EQ(f.text, c.want);
    EXPECT_EQ(f.changed, c.in != c.want);
    // Formatting its own output changes nothing.
    Formatted again = format(f.text, "case.hcl");
    EXPECT_EQ(again.text, f.text);
    EXPECT_FALSE(again.changed);
  }
}

TEST(Format, SyntaxErrorsLeaveTheBytes) {
  const std::string in = "a  =  1\nb = [1,\n";
  Formatted f = format(in, "bad.hcl");
  EXPECT_EQ(f.text, in);
  EXPECT_FALSE(f.changed);
  ASSERT_TRUE(f.diags.hasErrors());
  EXPECT_EQ(f.diags[0].subject->filename, "bad.hcl");
}

TEST(Format, WritesTheOriginalBytesOfWhatWasRead) {
  // The reader doubles lone backslashes; the layout follows that reading
  // and writes the file's own bytes, one backslash as it was.
  const std::string original = "server \"SQL01\\PROD\" {\nkey=\"a\\b\" # c\nname = \"x\\\\y\" # d\n}\n";
  const std::string read = "server \"SQL01\\\\PROD\" {\nkey=\"a\\\\b\" # c\nname = \"x\\\\y\" # d\n}\n";
  Formatted f = formatAsRead(original, read, "servers.hcl");
  EXPECT_TRUE(f.diags.empty()) << f.diags.text();
  EXPECT_EQ(f.text, "server \"SQL01\\PROD\" {\n  key  = \"a\\b\"  # c\n  name = \"x\\\\y\" # d\n}\n");
  // Read as it is, the lone backslash is an escape the language refuses.
  EXPECT_TRUE(format(original, "servers.hcl").diags.hasErrors());
}

}  // namespace
}  // namespace hcl
