/*
 * Tests the expression writer from three sides: exact layout, reading the output back through the
 * real parser and evaluator, and refusal of values that could not survive that trip. Values go in
 * through Body::setAttribute and come out of Document::render, so the indentation passed down from
 * the enclosing block is covered as well; expressionText is called directly for the form at indent
 * 0. A last test does the same for comments, comparing the bytes and then parsing them.
 */
#include "hcl/write/expression.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hcl/eval/evaluate.h"
#include "hcl/eval/evaluator.h"
#include "hcl/syntax/parser.h"
#include "hcl/write/document.h"

namespace hcl {
namespace {

using write::Body;
using write::Document;
using write::expressionText;

// The parse result is dereferenced unchecked, so the text must be a valid number.
Value num(const char* text) { return Value::number(*Number::parse(text)); }
Value str(std::string s) { return Value::string(std::move(s)); }
Value tup(std::vector<Value> items) { return Value::tuple(std::move(items)); }
Value obj(Value::Attributes attrs) { return Value::object(std::move(attrs)); }

// The value of attribute `v` in the top-level block of `text`, with every
// diagnostic of the parse and the evaluation after " | ".
std::string readBack(const std::string& text, Value& out) {
  // An empty return means that parsing and evaluation raised no diagnostics. Callers compare the
  // result with "", so a failure prints the problems themselves.
  auto parsed = syntax::parseConfig(text, "w.hcl");
  std::string problems;
  for (const auto& d : parsed.diags) problems += " | " + d.text();
  // Guards the indexing below. On this path nothing is evaluated and "out" keeps its old value.
  if (parsed.file->body.blocks.size() != 1 || parsed.file->body.blocks[0]->body.attributes.size() != 1)
    return "not one block with one attribute" + problems;
  Diagnostics diags;
  out = evaluate(*parsed.file->body.blocks[0]->body.attributes[0]->expr, *parsed.file->source, nullptr, diags);
  for (const auto& d : diags) problems += " | " + d.text();
  return problems;
}

TEST(WriteValue, Layout) {
  struct Case {
    const char* name;
    Value value;
    std::string want;  // the attribute `v` in a block at depth 1
  };
  // Object attributes are expected in byte order of their raw keys, not in the order listed here:
  // the empty key first, then "${x}", then the letters, with the accented key last. The accented
  // key takes five columns with its quotes although it is seven bytes long, so it gets seven
  // spaces to match the 11 columns of long-name_2. In "$${y}" just the dollar sign next to the
  // brace is doubled, which gives three.
  const std::vector<Case> cases = {
      {"null", Value::null(), "v = null"},
      {"numbers keep every digit", tup({num("0"), num("-0"), num("1.50"), num("-12.25e1"), num("1e3"), num("1e-3")}),
       "v = [0, -0, 1.5, -122.5, 1000, 0.001]"},
      {"empty collections", tup({tup({}), obj({})}), "v = [[], {}]"},
      {"nested scalar tuples stay on one line", tup({tup({num("1"), str("a")}), Value::boolean(false)}),
       "v = [[1, \"a\"], false]"},
      {"object keys: bare identifiers, quoted otherwise, aligned by column",
       obj({{"a", num("1")},
            {"long-name_2", Value::boolean(true)},
            {"for", Value::null()},
            {"a b", str("x")},
            {"", str("")},
            {"\xC3\xA9t\xC3\xA9", str("e")},
            {"${x}", str("$${y}")}}),
       "v = {\n"
       "    \"\"          = \"\"\n"
       "    \"$${x}\"     = \"$$${y}\"\n"
       "    a           = 1\n"
       "    \"a b\"       = \"x\"\n"
       "    \"for\"       = null\n"
       "    long-name_2 = true\n"
       "    \"\xC3\xA9t\xC3\xA9\"       = \"e\"\n"
       "  }"},
      {"objects nest, indented one step per level",
       obj({{"outer", obj({{"inner", obj({{"x", num("1")}})}, {"list", tup({num("2")})}})}}),
       "v = {\n"
       "    outer = {\n"
       "      inner = {\n"
       "        x = 1\n"
       "      }\n"
       "      list  = [2]\n"
       "    }\n"
       "  }"},
      {"a tuple holding an object puts each element on its line",
       tup({obj({{"k", str("a")}}), num("3"), tup({obj({})})}),
       "v = [\n"
       "    {\n"
       "      k = \"a\"\n"
       "    },\n"
       "    3,\n"
       "    [{}],\n"
       "  ]"},
  };
  for (const auto& c : cases) {
    Document doc;
    Body& b = doc.body().appendBlock("outer");
    ASSERT_TRUE(b.setAttribute("v", c.value).ok()) << c.name;
    // The block supplies the first two spaces of the attribute line. Later lines of the wanted
    // text carry their full indentation: four columns for a first-level key and two for the
    // closing brace.
    EXPECT_EQ(doc.render(), "outer {\n  " + c.want + "\n}\n") << c.name;
  }
}

// Everything the writer accepts reads back as the same value.
TEST(WriteValue, ReadsBackTheSameValue) {
  // One hundred digits, far more than a double can hold, so a detour through floating point would
  // change the value.
  const std::string hundredDigits =
      "1234567890123456789012345678901234567890123456789012345678901234567890123456789"
      "012345678901234567890";
  // Chosen to be mistaken for syntax if escaping or quoting slipped: template openers, a trailing
  // dollar sign, heredoc and comment markers, and keys that are keywords or start with a digit or
  // a dash. The accented sample is already in composed form, because the writer composes text and
  // would not give a decomposed sequence back unchanged.
  const std::vector<Value> values = {
      Value::null(),
      Value::boolean(true),
      num("0"),
      num("-0"),
      num("3.14159"),
      num("-0.000000001"),
      num("1e300"),
      num("-1e-300"),
      num(hundredDigits.c_str()),
      num(("-0." + hundredDigits).c_str()),
      str(""),
      str("plain"),
      str("quote \" backslash \\ end\\"),
      str("lines\nand\r\ntabs\t."),
      str("${not} %{if x}template%{endif} $${ %%{ $ % {}"),
      str("ends with $"),
      str("<<EOT\nheredoc?\nEOT"),
      str(std::string("nul\0del\x7f bel\x07", 12)),
      str("\xC3\xA9 composed, \xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9 zwj, \xF0\x9F\x87\xA9\xF0\x9F\x87\xAA"),
      str("separators \xE2\x80\xA8\xE2\x80\xA9 bom \xEF\xBB\xBF pua \xEE\x80\x80"),
      tup({}),
      tup({num("1"), str("two"), Value::null(), tup({Value::boolean(false)})}),
      obj({}),
      obj({{"true", num("1")}, {"null", num("2")}, {"in", num("3")}, {"if", num("4")}, {"1a", num("5")}}),
      obj({{"-x", str("y")}, {"a.b", str("c")}, {"a=b", str("=")}, {"#", str("#")}, {"//", str("/*")}}),
      obj({{"list", tup({obj({{"deep", obj({{"deeper", tup({obj({})})}})}})})}, {"x", num("-5")}}),
      tup({obj({{"a", num("1")}}), obj({{"b", tup({obj({{"c", str("${d}")}})})}})}),
  };
  for (const auto& want : values) {
    Document doc;
    Body& b = doc.body().appendBlock("block", {"label"});
    // Stops the test here on refusal, as there would be no attribute to read back.
    ASSERT_TRUE(b.setAttribute("v", want).ok()) << want.describe();
    const std::string text = doc.render();
    Value got;
    EXPECT_EQ(readBack(text, got), "") << text;
    // Compared as text first, so that a mismatch shows both values in readable form.
    EXPECT_EQ(got.describe(), want.describe()) << text;
    // The result is optional, and an empty one must not pass: equality has to be a definite true.
    EXPECT_EQ(got.equals(want), std::optional<bool>(true)) << text;
  }
}

TEST(WriteValue, RefusesWhatCannotReadBack) {
  struct Case {
    const char* name;
    Value value;
    std::string want;
  };
  // The second case shows the path format, with a quoted key followed by an index. In the last
  // case the byte FF is not valid UTF-8 and is normalised to the replacement character, which the
  // other key already is, so both would be written alike.
  const std::vector<Case> cases = {
      {"unknown", Value::unknown(), "v: value: an unknown value cannot be written"},
      {"unknown inside", obj({{"a b", tup({num("1"), Value::unknown(Type::string())})}}),
       "v: value.\"a b\"[1]: an unknown value cannot be written"},
      {"keys equal once normalised", obj({{"e\xCC\x81", num("1")}, {"\xC3\xA9", num("2")}}),
       "v: value: keys \"e\xCC\x81\" and \"\xC3\xA9\" are the same text once written"},
      {"invalid bytes become the replacement character", obj({{"\xEF\xBF\xBD", num("1")}, {"\xFF", num("2")}}),
       "v: value: keys \"\xEF\xBF\xBD\" and \"\\xff\" are the same text once written"},
  };
  for (const auto& c : cases) {
    Document doc;
    // Set before the refused call, so that the render below can show that the body was left as it
    // was.
    EXPECT_TRUE(doc.body().setAttribute("kept", "x").ok());
    auto s = doc.body().setAttribute("v", c.value);
    ASSERT_FALSE(s.ok()) << c.name;
    // The leading "v: " is the attribute name; the rest is the message from checkWritable.
    EXPECT_EQ(s.error().text(), c.want) << c.name;
    EXPECT_EQ(doc.render(), "kept = \"x\"\n") << c.name;
    // The direct route must refuse the same values.
    auto text = expressionText(c.value);
    ASSERT_FALSE(text.ok()) << c.name;
  }
  // At indent 0 the closing bracket stands in the first column and the elements at two.
  auto text = expressionText(tup({num("1"), obj({{"k", Value::boolean(true)}})}));
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(*text, "[\n  1,\n  {\n    k = true\n  },\n]");
}

TEST(WriteComment, LinesAndReadBack) {
  Document doc;
  doc.body().appendComment("file header");
  Body& b = doc.body().appendBlock("server", {"a"});
  EXPECT_TRUE(b.setAttribute("key", "k").ok());
  EXPECT_TRUE(b.setAttribute("long_name", "v").ok());
  // Mixes all three line endings; "\r\n" must count as one. The text ends with a line feed, so an
  // empty last line follows and is written as "#" without a trailing space. The comment also ends
  // the alignment run, which leaves "x" unpadded.
  b.appendComment("two\nlines\r\nand\rthree, an empty one:\n");
  EXPECT_TRUE(b.setAttribute("x", true).ok());
  // Comment text is normalised but not escaped: the bad byte becomes the replacement character and
  // the accent is composed, while "${x}" and the comment markers stay as they are.
  b.appendComment("bad \xFF byte, e\xCC\x81, */ // # ${x}");
  // The length is given because the text contains a NUL, at which a plain C string would end.
  // Control characters stay raw here, unlike in quoted strings, and the line separator U+2028 does
  // not start a new comment line.
  b.appendComment(std::string("controls \0\x01\t\x7f \xE2\x80\xA8 \xEF\xBB\xBF end", 25));
  const std::string want =
      "# file header\n"
      "server \"a\" {\n"
      "  key       = \"k\"\n"
      "  long_name = \"v\"\n"
      "  # two\n"
      "  # lines\n"
      "  # and\n"
      "  # three, an empty one:\n"
      "  #\n"
      "  x = true\n"
      "  # bad \xEF\xBF\xBD byte, \xC3\xA9, */ // # ${x}\n"
      "  # controls " +
      std::string("\0\x01\t\x7f", 4) +
      " \xE2\x80\xA8 \xEF\xBB\xBF end\n"
      "}\n";
  EXPECT_EQ(doc.render(), want);
  auto parsed = syntax::parseConfig(doc.render(), "c.hcl");
  EXPECT_TRUE(parsed.diags.empty()) << parsed.diags.text();
  ASSERT_EQ(parsed.file->body.blocks.size(), 1u);
  // Three attributes show that no comment swallowed a following line or spilled over into one.
  EXPECT_EQ(parsed.file->body.blocks[0]->body.attributes.size(), 3u);
}

}  // namespace
}  // namespace hcl
