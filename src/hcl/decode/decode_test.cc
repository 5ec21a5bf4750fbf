/*
 * Checks the decoding calls by running small configuration texts through the parser and comparing
 * a printed form of each result, value and diagnostics together, with the expected text. Most
 * cases are rows of shared tables: the value rows run through the owning calls and, for texts,
 * again through the calls that return views, and the content rows run through the content calls
 * and again through the slot calls. The tables and schemas are function-local statics, built on
 * first use and handed out by const reference. Parsed trees, sources and scratches are locals that
 * must outlive the attributes and views taken from them, so each test compares or prints its
 * results before they go.
 */
#include "hcl/decode.h"
#include "hcl/decode/slots.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hcl/syntax/parser.h"
#include "hcl/testing/decode_text.h"

namespace hcl::decode {
namespace {

// Picks the decoder a row runs through. A new enumerator needs a case in decodeV(), and the view
// test passes over rows that are neither Text nor Texts.
enum class As { Text, Bool, Number, Texts };

struct ValueRow {
  const char* file;  // a file whose attribute `v` is decoded
  As as;
  // Handed on to the decoder. For `v = null`, both settings print "null", but Refused adds an
  // error; a file without `v` prints "no value" and no error even under Refused.
  Null null;
  // The whole printed result: a value, "null" or "no value" on the first line, then one line for
  // each diagnostic in the order reported.
  const char* want;
};

// Parses the text, finds `v` and prints what the chosen decoder makes of it. The parsed file is
// local, so the result has to be a string of its own by the time this returns.
std::string decodeV(const std::string& file, As as, Null null, const EvalContext* ctx = nullptr) {
  syntax::Parsed p = syntax::parseConfig(file, "t.hcl");
  // A text that does not parse comes back as a string no row expects, so a mistake in a row shows
  // up as a mismatch with the parser's message in it.
  if (p.diags.hasErrors()) return "parse: " + p.diags.text();
  const Source& src = *p.file->source;
  // Stays null when the file has no `v`, as in the row `x = 1`; the decoders are meant to take
  // that null and answer "no value".
  const syntax::Attribute* v = nullptr;
  for (const syntax::Attribute* a : p.file->body.attributes)
    if (a->name == "v") v = a;
  switch (as) {
    case As::Text: return test::describe(text(v, src, null, ctx));
    case As::Bool: return test::describe(boolean(v, src, null, ctx));
    case As::Number: return test::describe(number(v, src, null, ctx));
    case As::Texts: return test::describe(texts(v, src, null, ctx));
  }
  // Each enumerator returns from the switch, so this is reached only by a value outside the
  // enumeration.
  return "";
}

// Each expected error gives its place twice: line and columns counted from 1, then offsets counted
// from 0 with the end left out. In `v = null` the null is 1,5-9 and [4,8). An error on a quoted
// text points inside the quotes: for `v = "TRUE"` it is [5,9), not [4,10). Where evaluation itself
// fails, two errors are expected, first the evaluation's own and then the one that the value must
// be known.
const std::vector<ValueRow>& valueRows() {
  static const std::vector<ValueRow> rows = {
      // Text.
      {"v = \"db01\"\n", As::Text, Null::Absent, "value: \"db01\"\n"},
      {"v = \"a\\tb\\u00e9\"\n", As::Text, Null::Absent, "value: \"a\tb\xc3\xa9\"\n"},
      {"v = \"\"\n", As::Text, Null::Absent, "value: \"\"\n"},
      {"v = <<EOT\n  one\n  two\nEOT\n", As::Text, Null::Absent, "value: \"  one\n  two\n\"\n"},
      {"v = <<-EOT\n  one\n  two\n  EOT\n", As::Text, Null::Absent, "value: \"one\ntwo\n\"\n"},
      {"v = \"a${\"b\"}c\"\n", As::Text, Null::Absent, "value: \"abc\"\n"},
      {"v = \"a$${b}%%{c}\"\n", As::Text, Null::Absent, "value: \"a${b}%{c}\"\n"},
      {"v = 1.50\n", As::Text, Null::Absent, "value: \"1.5\"\n"},
      {"v = true\n", As::Text, Null::Absent, "value: \"true\"\n"},
      {"x = 1\n", As::Text, Null::Refused, "no value\n"},
      {"v = null\n", As::Text, Null::Absent, "null\n"},
      {"v = null\n", As::Text, Null::Refused,
       "null\nerror: t.hcl:1,5-9: Unsuitable value type; Unsuitable value: null value is not allowed [4,8)\n"},
      {"v = [\"a\"]\n", As::Text, Null::Absent,
       "no value\nerror: t.hcl:1,5-6: Unsuitable value type; Unsuitable value: string required [4,5)\n"},
      {"v = name\n", As::Text, Null::Absent,
       "no value\n"
       "error: t.hcl:1,5-9: Variables not allowed; Variables may not be used here. [4,8)\n"
       "error: t.hcl:1,5-9: Unsuitable value type; Unsuitable value: value must be known [4,8)\n"},
      {"v = \"x${1 + true}\"\n", As::Text, Null::Absent,
       "no value\n"
       "error: t.hcl:1,13-17: Invalid operand; Unsuitable value for right operand: number required. [12,16)\n"
       "error: t.hcl:1,6-7: Unsuitable value type; Unsuitable value: value must be known [5,6)\n"},
      // Bool.
      {"v = false\n", As::Bool, Null::Absent, "value: false\n"},
      {"v = \"1\"\n", As::Bool, Null::Absent, "value: true\n"},
      {"v = !true\n", As::Bool, Null::Absent, "value: false\n"},
      {"v = \"TRUE\"\n", As::Bool, Null::Absent,
       "no value\nerror: t.hcl:1,6-10: Unsuitable value type; Unsuitable value: a bool is required; to convert from "
       "string, use lowercase \"true\" [5,9)\n"},
      {"v = 1\n", As::Bool, Null::Absent,
       "no value\nerror: t.hcl:1,5-6: Unsuitable value type; Unsuitable value: bool required [4,5)\n"},
      {"v = null\n", As::Bool, Null::Absent, "null\n"},
      // Number.
      {"v = 1433\n", As::Number, Null::Absent, "value: 1433\n"},
      {"v = -2.5e1\n", As::Number, Null::Absent, "value: -25\n"},
      {"v = \"12\"\n", As::Number, Null::Absent, "value: 12\n"},
      {"v = \"twelve\"\n", As::Number, Null::Absent,
       "no value\nerror: t.hcl:1,6-12: Unsuitable value type; Unsuitable value: a number is required [5,11)\n"},
      {"v = 1e99999\n", As::Number, Null::Absent,
       "no value\n"
       "error: t.hcl:1,5-12: Invalid number literal; Failed to recognize the value of this number literal. [4,11)\n"
       "error: t.hcl:1,5-12: Unsuitable value type; Unsuitable value: value must be known [4,11)\n"},
      {"v = null\n", As::Number, Null::Refused,
       "null\nerror: t.hcl:1,5-9: Unsuitable value type; Unsuitable value: null value is not allowed [4,8)\n"},
      // Lists of text.
      {"v = [\"a\", \"b\"]\n", As::Texts, Null::Absent, "value: [\"a\", \"b\"]\n"},
      {"v = []\n", As::Texts, Null::Absent, "value: []\n"},
      {"v = [\"a\", 1, true]\n", As::Texts, Null::Absent, "value: [\"a\", \"1\", \"true\"]\n"},
      {"v = [\"a\", \"${\"b\"}\"]\n", As::Texts, Null::Absent, "value: [\"a\", \"b\"]\n"},
      {"v = [\"a\", null]\n", As::Texts, Null::Absent,
       "no value\nerror: t.hcl:1,5-6: Unsuitable value type; Unsuitable value: null value is not allowed [4,5)\n"},
      {"v = [\"a\", [\"b\"]]\n", As::Texts, Null::Absent,
       "no value\nerror: t.hcl:1,5-6: Unsuitable value type; Unsuitable value: element 1: string required [4,5)\n"},
      {"v = \"a\"\n", As::Texts, Null::Absent,
       "no value\nerror: t.hcl:1,6-7: Unsuitable value type; Unsuitable value: list of string required [5,6)\n"},
      {"v = null\n", As::Texts, Null::Absent, "null\n"},
  };
  return rows;
}

TEST(DecodeValue, EachRowGivesItsValueAndDiagnostics) {
  for (const ValueRow& row : valueRows()) EXPECT_EQ(decodeV(row.file, row.as, row.null), row.want) << row.file;
}

// The view-returning calls read every text row as text() and texts() do.
TEST(DecodeValue, ViewsGiveWhatTheOwnedValuesGive) {
  // One scratch serves all rows and is not cleared between them, so each row is decoded while the
  // scratch still holds what earlier rows left there.
  Scratch scratch;
  size_t rows = 0;
  for (const ValueRow& row : valueRows()) {
    if (row.as != As::Text && row.as != As::Texts) continue;
    syntax::Parsed p = syntax::parseConfig(row.file, "t.hcl");
    ASSERT_FALSE(p.diags.hasErrors()) << row.file;
    const syntax::Attribute* v = nullptr;
    for (const syntax::Attribute* a : p.file->body.attributes)
      if (a->name == "v") v = a;
    const Source& src = *p.file->source;
    // The same expected strings serve here, so the printed form of a view has to match that of an
    // owned value, diagnostics included.
    const std::string got = row.as == As::Text ? test::describe(textView(v, src, scratch, row.null))
                                               : test::describe(textsView(v, src, scratch, row.null));
    EXPECT_EQ(got, row.want) << row.file;
    ++rows;
  }
  // Guards against the filter above skipping too much and the test passing on nothing: the table
  // holds 15 text rows and 8 list rows, 23 in all.
  EXPECT_GT(rows, 20u);
}

TEST(DecodeValue, APlainTextIsAViewOfTheTree) {
  // The doubled backslash reaches the parser as the escape \t, so the second element of `w` has to
  // be decoded into a tab, while "db01" stands in the source just as it reads.
  syntax::Parsed p = syntax::parseConfig("v = \"db01\"\nw = [\"a\", \"b\\tc\"]\n", "t.hcl");
  ASSERT_FALSE(p.diags.hasErrors());
  const Source& src = *p.file->source;
  Scratch scratch;
  Diagnosed<Field<std::string_view>> v = textView(p.file->body.attributes[0], src, scratch);
  ASSERT_TRUE(v.value.value);
  const syntax::Expr* part = p.file->body.attributes[0]->expr->as<syntax::TemplateExpr>().parts[0];
  // Compares addresses, not characters: they are equal only if the view points at the literal's
  // own text in the tree, which a copy in the scratch would not. The view is therefore good only
  // as long as the parsed file is.
  EXPECT_EQ(v.value.value->data(), part->as<syntax::TemplateLiteralExpr>().text.data());
  Diagnosed<Field<std::span<const std::string_view>>> w = textsView(p.file->body.attributes[1], src, scratch);
  ASSERT_TRUE(w.value.value);
  ASSERT_EQ(w.value.value->size(), 2u);
  // The list elements are compared by content alone; where their characters live is left open
  // here.
  EXPECT_EQ((*w.value.value)[0], "a");
  EXPECT_EQ((*w.value.value)[1], "b\tc");
}

// What a scratch keeps stays in place while it keeps more (short texts live
// inside a string, so a string that moved would show; rooms of views of
// every size, past the inline one), and clear() hands out its room again.
TEST(DecodeScratch, KeepsEveryTextAndRoomInPlaceUntilCleared) {
  // Texts and rooms are taken in turn from one scratch, so growth for either must leave both kinds
  // where they were.
  Scratch scratch;
  std::vector<std::string_view> texts;
  std::vector<std::span<std::string_view>> rooms;
  for (size_t i = 0; i < 300; ++i) {
    texts.push_back(scratch.keep("t" + std::to_string(i)));
    // Room sizes run from 0 to 39 and start over, so i = 85 asks for 5 views. Small requests thus
    // also come after large ones.
    std::span<std::string_view> room = scratch.views(i % 40);
    ASSERT_EQ(room.size(), i % 40);
    // Each room is filled with its own round's text. Were two rooms to overlap, the later fill
    // would overwrite the earlier one and the second loop would find the wrong text.
    for (std::string_view& v : room) v = texts.back();
    rooms.push_back(room);
  }
  // Reads back only after all 300 rounds, when the scratch has grown as far as it will.
  for (size_t i = 0; i < 300; ++i) {
    EXPECT_EQ(texts[i], "t" + std::to_string(i));
    for (std::string_view v : rooms[i]) ASSERT_EQ(v, texts[i]);
  }
  scratch.clear();
  // The first room was asked for with i = 0 and is empty, but its address still marks where the
  // scratch began handing out views. After clear() a new room must start there again. Only that
  // address is used; the old texts and rooms must not be read any more.
  EXPECT_EQ(scratch.views(3).data(), rooms.front().data());
  EXPECT_EQ(scratch.keep(std::string(40, 'x')), std::string(40, 'x'));
}

TEST(DecodeValue, VariablesComeFromTheContext) {
  EvalContext ctx;
  // Without a context the bare `name` is an error in the value table; with this one it resolves,
  // both inside a template and as a list element.
  ctx.variables["name"] = Value::string("db01");
  EXPECT_EQ(decodeV("v = \"${name}.corp\"\n", As::Text, Null::Absent, &ctx), "value: \"db01.corp\"\n");
  EXPECT_EQ(decodeV("v = [name, \"b\"]\n", As::Texts, Null::Absent, &ctx), "value: [\"db01\", \"b\"]\n");
}

TEST(DecodeValue, ConversionsSayWhyAValueDoesNotFit) {
  hcl::Result<std::string> t = toText(Value::tuple({}));
  ASSERT_FALSE(t.ok());
  EXPECT_EQ(t.error().text(), "string required");
  // One unknown element makes the whole list unknown, and the message names no element, unlike the
  // table's row for a nested list, which says "element 1: string required".
  hcl::Result<std::vector<std::string>> l = toTexts(Value::tuple({Value::string("a"), Value::unknown()}));
  ASSERT_FALSE(l.ok());
  EXPECT_EQ(l.error().text(), "value must be known");
  // Hexadecimal text is not taken as a number, while the table's "12" is.
  hcl::Result<Number> n = toNumber(Value::string("0x10"));
  ASSERT_FALSE(n.ok());
  EXPECT_EQ(n.error().text(), "a number is required");
  // The text "0" converts to false, the counterpart of the table's "1", which gives true. The bare
  // number 1 is refused there.
  hcl::Result<bool> b = toBool(Value::string("0"));
  ASSERT_TRUE(b.ok());
  EXPECT_FALSE(*b);
}

struct ContentRow {
  const char* file;
  // Chooses content(), partialContent() or justAttributes() in decodeContent(); the slot test uses
  // the Whole rows only.
  enum { Whole, Partial, JustAttributes } mode;
  const char* want;
};

// name required, port optional; "server" blocks with one label whose bodies
// take a required key and "tls" blocks without labels; "note" blocks are
// taken without a look inside.
const Schema& contentSchema() {
  static const Schema s = [] {
    // Built from the inside out, since a block schema points to the schema of its body. In the
    // braces an attribute is a name and whether it is required, so {"port"} is optional, and a
    // block is its type, its label names and its body schema, null for "note".
    auto tls = std::make_shared<Schema>(Schema{{{"enabled"}}, {}});
    auto server = std::make_shared<Schema>(Schema{{{"key", true}}, {{"tls", {}, tls}}});
    return Schema{{{"name", true}, {"port"}}, {{"server", {"id"}, server}, {"note", {}, nullptr}}};
  }();
  return s;
}

// Attributes are listed in file order, not schema order: `port` before `name` prints "port name".
// A body's own errors come before those of the blocks inside it. A block with wrong labels is left
// out and its body is not checked, so `server "a" "b"` reports the extra label at [20,23) but not
// its missing key. A missing argument is reported as an empty range where the body starts: [0,0)
// for the file, [50,50) at the opening brace of `server "c"`.
const std::vector<ContentRow>& contentRows() {
  static const std::vector<ContentRow> rows = {
      {"name = \"a\"\nport = 1\n", ContentRow::Whole, "attributes: name port\n"},
      {"port = 1\nname = \"a\"\n", ContentRow::Whole, "attributes: port name\n"},
      {"port = 1\n", ContentRow::Whole,
       "attributes: port\n"
       "error: t.hcl:1,1-1: Missing required argument; The argument \"name\" is required, but no definition was "
       "found. [0,0)\n"},
      {"name = 1\nnmae = 2\nserver = 3\n", ContentRow::Whole,
       "attributes: name\n"
       "error: t.hcl:2,1-5: Unsupported argument; An argument named \"nmae\" is not expected here. [9,13)\n"
       "error: t.hcl:3,1-7: Unsupported argument; An argument named \"server\" is not expected here. Did you mean "
       "to define a block of type \"server\"? [18,24)\n"},
      {"name = 1\nserver \"a\" {\n  key = 1\n  tls {\n    enabled = true\n  }\n}\nnote {\n  anything = 1\n}\n",
       ContentRow::Whole,
       "attributes: name\nblock server \"a\"\n  attributes: key\n  block tls\n    attributes: enabled\nblock note\n"},
      {"name = 1\nserver \"a\" \"b\" {\n}\nserver {\n}\nserver \"c\" {\n  tls \"x\" {\n    bad = 1\n  }\n}\n",
       ContentRow::Whole,
       "attributes: name\nblock server \"c\"\n  attributes: \n"
       "error: t.hcl:2,12-15: Extraneous label for server; Only 1 labels (id) are expected for server blocks. "
       "[20,23)\n"
       "error: t.hcl:4,8-9: Missing id for server; All server blocks must have 1 labels (id). [35,36)\n"
       "error: t.hcl:6,12-12: Missing required argument; The argument \"key\" is required, but no definition "
       "was found. [50,50)\n"
       "error: t.hcl:7,7-10: Extraneous label for tls; No labels are expected for tls blocks. [58,61)\n"},
      {"name = 1\nextra = 2\nthing {\n}\n", ContentRow::Partial,
       "attributes: name\nother attributes: extra\nother block thing\n"},
      {"extra = 2\nserver {\n}\n", ContentRow::Partial,
       "attributes: \nother attributes: extra\n"
       "error: t.hcl:1,1-1: Missing required argument; The argument \"name\" is required, but no definition was "
       "found. [0,0)\n"
       "error: t.hcl:2,8-9: Missing id for server; All server blocks must have 1 labels (id). [17,18)\n"},
      {"a = 1\nb = 2\n", ContentRow::JustAttributes, "attributes: a b\n"},
      {"a = 1\nserver \"x\" {\n}\n", ContentRow::JustAttributes,
       "attributes: a\nerror: t.hcl:2,1-7: Unexpected \"server\" block; Blocks are not allowed here. [6,12)\n"},
  };
  return rows;
}

std::string decodeContent(const ContentRow& row) {
  syntax::Parsed p = syntax::parseConfig(row.file, "t.hcl");
  if (p.diags.hasErrors()) return "parse: " + p.diags.text();
  const Source& src = *p.file->source;
  switch (row.mode) {
    case ContentRow::Whole: return test::describe(content(p.file->body, contentSchema(), src));
    case ContentRow::Partial: return test::describe(partialContent(p.file->body, contentSchema(), src));
    case ContentRow::JustAttributes: return test::describe(justAttributes(p.file->body, src));
  }
  return "";
}

TEST(DecodeContent, EachRowGivesItsContentAndDiagnostics) {
  // The public calls try the shortcut first. The first row is plain and is answered there, while a
  // row with a missing or unexpected name falls through to the full check, so one table covers
  // both ways.
  for (const ContentRow& row : contentRows()) EXPECT_EQ(decodeContent(row), row.want) << row.file;
}

// Limits on the number of blocks, by the builder: exactly one listen block
// (whose body needs a port), at most one tls block, two or three servers.
const Schema& countedSchema() {
  // The limits cover each form of the count check: a minimum and maximum of 1, a maximum of 1
  // alone, and a range whose two ends both exceed 1, which is worded differently.
  static const Schema s = SchemaBuilder()
                              .required("name")
                              .block("listen", Count::one(), SchemaBuilder().required("port"))
                              .block("tls", Count::atMostOne())
                              .block("server", {"id"}, Count::between(2, 3))
                              .build();
  return s;
}

struct CountRow {
  // Printed on failure in place of the file, which is long in some rows.
  const char* name;
  const char* file;
  bool partial;
  const char* want;
};

TEST(DecodeContent, BlocksAreCountedAgainstTheirLimits) {
  // Blocks past a limit are reported yet stay in the content. With a maximum of 1, each further
  // block gets an error naming the first, so three listen blocks give two errors. With a higher
  // maximum there is a single error, at the first block too many: of five servers with a maximum
  // of 3, the fourth, at [136,146). Too few blocks are reported at the start of the body, as
  // "Missing" for a minimum of 1 and "Insufficient" above that.
  const CountRow rows[] = {
      {"within every limit", "name = 1\nlisten {\n  port = 1\n}\nserver \"a\" {\n}\nserver \"b\" {\n}\n", false,
       "attributes: name\nblock listen\n  attributes: port\nblock server \"a\"\nblock server \"b\"\n"},
      {"a required block and too few of a kind", "name = 1\nserver \"a\" {\n}\n", false,
       "attributes: name\nblock server \"a\"\n"
       "error: t.hcl:1,1-1: Missing listen block; A listen block is required. [0,0)\n"
       "error: t.hcl:1,1-1: Insufficient server blocks; At least 2 \"server\" blocks are required. [0,0)\n"},
      {"one too many of each",
       "name = 1\nlisten {\n  port = 1\n}\nlisten {\n  port = 2\n}\nlisten {\n  port = 3\n}\ntls {\n}\ntls {\n}\n"
       "server \"a\" {\n}\nserver \"b\" {\n}\nserver \"c\" {\n}\nserver \"d\" {\n}\nserver \"e\" {\n}\n",
       false,
       "attributes: name\nblock listen\n  attributes: port\nblock listen\n  attributes: port\nblock listen\n"
       "  attributes: port\nblock tls\nblock tls\nblock server \"a\"\nblock server \"b\"\nblock server \"c\"\n"
       "block server \"d\"\nblock server \"e\"\n"
       "error: t.hcl:5,1-7: Duplicate listen block; Only one listen block is allowed. Another was defined at "
       "t.hcl:2,1-7. [31,37)\n"
       "error: t.hcl:8,1-7: Duplicate listen block; Only one listen block is allowed. Another was defined at "
       "t.hcl:2,1-7. [53,59)\n"
       "error: t.hcl:13,1-4: Duplicate tls block; Only one tls block is allowed. Another was defined at "
       "t.hcl:11,1-4. [83,86)\n"
       "error: t.hcl:21,1-11: Too many server blocks; No more than 3 \"server\" blocks are allowed. [136,146)\n"},
      {"a block with wrong labels still counts", "name = 1\nlisten \"x\" {\n}\nserver \"a\" {\n}\nserver \"b\" {\n}\n",
       false,
       "attributes: name\nblock server \"a\"\nblock server \"b\"\n"
       "error: t.hcl:2,8-11: Extraneous label for listen; No labels are expected for listen blocks. [16,19)\n"},
      {"partial content counts too", "other = 1\nserver \"a\" {\n}\n", true,
       "attributes: \nblock server \"a\"\nother attributes: other\n"
       "error: t.hcl:1,1-1: Missing required argument; The argument \"name\" is required, but no definition was "
       "found. [0,0)\n"
       "error: t.hcl:1,1-1: Missing listen block; A listen block is required. [0,0)\n"
       "error: t.hcl:1,1-1: Insufficient server blocks; At least 2 \"server\" blocks are required. [0,0)\n"},
  };
  for (const CountRow& row : rows) {
    syntax::Parsed p = syntax::parseConfig(row.file, "t.hcl");
    ASSERT_FALSE(p.diags.hasErrors()) << row.name << ": " << p.diags.text();
    const Source& src = *p.file->source;
    auto got =
        row.partial ? partialContent(p.file->body, countedSchema(), src) : content(p.file->body, countedSchema(), src);
    EXPECT_EQ(test::describe(got), row.want) << row.name;
  }
}

// Slots are checked as content is: a missing block is found even in a body
// of attributes alone.
TEST(DecodeContent, SlotsCountBlocksToo) {
  syntax::Parsed p = syntax::parseConfig("name = 1\n", "t.hcl");
  // The body has its required name and no blocks, but listen needs at least 1 and server at least
  // 2. Any minimum above zero makes attributeSlots() give up its shortcut, and the full check then
  // reports both. The name still gets its slot.
  auto slots = attributeSlots(p.file->body, countedSchema(), *p.file->source);
  EXPECT_EQ(test::describe(slots),
            "slots: name [0,4)\n"
            "error: t.hcl:1,1-1: Missing listen block; A listen block is required. [0,0)\n"
            "error: t.hcl:1,1-1: Insufficient server blocks; At least 2 \"server\" blocks are required. [0,0)\n");
}

// Whether an attribute is required is a bool and nothing else.
template <typename T>
concept RequiredFrom = requires(T t) {
  // Only asked whether it compiles, never run. If a pointer were let through, a text put here by
  // mistake would count as true and make the attribute required.
  AttributeSchema{"port", t};
};
static_assert(RequiredFrom<bool> && !RequiredFrom<const char*> && !RequiredFrom<int> && !RequiredFrom<std::string>);

TEST(DecodeSchemaBuilder, BuildsWhatTheAggregateSays) {
  const Schema built = SchemaBuilder()
                           .required("name")
                           .optional("port")
                           .block("note")
                           .block("tls", Count::atMostOne(), SchemaBuilder().optional("enabled"))
                           .block("server", {"id"}, Count::atLeast(1))
                           .block("pair", {"a", "b"}, Count::atMost(4), SchemaBuilder().required("key"))
                           .build();
  // The sizes are asserted, not just expected, because the lines below index into the vectors.
  ASSERT_EQ(built.attributes.size(), 2u);
  EXPECT_EQ(built.attributes[0].name, "name");
  EXPECT_TRUE(built.attributes[0].required);
  EXPECT_EQ(built.attributes[1].name, "port");
  EXPECT_FALSE(built.attributes[1].required);
  ASSERT_EQ(built.blocks.size(), 4u);
  // States the limits in their general form, so the named ones are checked against it: atMostOne()
  // is between 0 and 1, atMost(4) between 0 and 4, atLeast(1) between 1 and no bound, and a block
  // given no count has any().
  const struct {
    const char* type;
    std::vector<std::string> labels;
    Count count;
    std::vector<std::string> bodyAttributes;  // empty: no body schema
  } want[] = {{"note", {}, Count::any(), {}},
              {"tls", {}, Count::between(0, 1), {"enabled"}},
              {"server", {"id"}, Count::between(1, Count::kUnbounded), {}},
              {"pair", {"a", "b"}, Count::between(0, 4), {"key"}}};
  for (size_t i = 0; i < 4; ++i) {
    const BlockSchema& b = built.blocks[i];
    EXPECT_EQ(b.type, want[i].type);
    EXPECT_EQ(b.labelNames, want[i].labels) << b.type;
    EXPECT_EQ(b.count, want[i].count) << b.type;
    std::vector<std::string> names;
    if (b.body != nullptr)
      for (const AttributeSchema& a : b.body->attributes) names.push_back(a.name);
    // Checked apart from the names, since a missing body schema and one without attributes both
    // leave the list of names empty.
    EXPECT_EQ(b.body != nullptr, !want[i].bodyAttributes.empty()) << b.type;
    EXPECT_EQ(names, want[i].bodyAttributes) << b.type;
  }
  // A maximum below the minimum is raised to it, so the range 3 to 1 means exactly 3.
  EXPECT_EQ(Count::between(3, 1), Count::between(3, 3));
}

// Slots hold what content() takes, each at its name's place in the schema,
// with the same diagnostics.
TEST(DecodeContent, SlotsHoldTheAttributesByTheirPlaceInTheSchema) {
  for (const ContentRow& row : contentRows()) {
    // Slots are filled as by the check that is not partial, so only the rows run through content()
    // can be compared.
    if (row.mode != ContentRow::Whole) continue;
    syntax::Parsed p = syntax::parseConfig(row.file, "t.hcl");
    ASSERT_FALSE(p.diags.hasErrors()) << row.file;
    const Source& src = *p.file->source;
    Diagnosed<Content> c = content(p.file->body, contentSchema(), src);
    Diagnosed<AttributeSlots> s = attributeSlots(p.file->body, contentSchema(), src);
    ASSERT_EQ(s.value.size(), 2u);
    // Compares pointers into the same tree, so the slot must hold the very attribute content()
    // found. An absent one is null on both sides: `port = 1` alone leaves slot 0 null and fills
    // slot 1.
    EXPECT_EQ(s.value[0], c.value.attribute("name")) << row.file;
    EXPECT_EQ(s.value[1], c.value.attribute("port")) << row.file;
    EXPECT_EQ(test::describe(s.diags), test::describe(c.diags)) << row.file;
  }
}

TEST(DecodeContent, SlotsOfAWideSchema) {
  Schema wide;
  std::string file;
  // Only the last attribute, a19, is required, and the file leaves it out. That turns the shortcut
  // down after it has placed the others, so the slots seen here come from the full check.
  for (int i = 0; i < 20; ++i) wide.attributes.push_back({"a" + std::to_string(i), i == 19});
  // Writes a18, a15 and so on down to a0, the reverse of schema order, so an attribute's slot
  // cannot come from its position in the file.
  for (int i = 18; i >= 0; i -= 3) file += "a" + std::to_string(i) + " = 1\n";
  syntax::Parsed p = syntax::parseConfig(file, "t.hcl");
  ASSERT_FALSE(p.diags.hasErrors());
  EXPECT_EQ(test::describe(attributeSlots(p.file->body, wide, *p.file->source)),
            "slots: a0 [45,47) - - a3 [38,40) - - a6 [31,33) - - a9 [24,26) - - a12 [16,19) - - a15 [8,11) - - "
            "a18 [0,3) -\n"
            "error: t.hcl:1,1-1: Missing required argument; The argument \"a19\" is required, but no definition was "
            "found. [0,0)\n");
}

// Names of one length that differ in one byte, at its start, middle or end.
TEST(DecodeContent, SlotsTellApartNamesOfOneLength) {
  // The file uses the second name of each pair, so a search by length meets the wrong one first.
  // The lengths 2, 4, 6, 14 and 19 reach each branch of the byte comparison. In the 14-byte pair
  // the names differ at offset 8, just past the first eight bytes, so only the load of the last
  // eight, offsets 6 to 13, tells them apart.
  const Schema schema{{{"ab"},
                       {"aa"},
                       {"x1yz"},
                       {"x2yz"},
                       {"name_a"},
                       {"name_b"},
                       {"display_a_name"},
                       {"display_b_name"},
                       {"ignore_backups_lisa"},
                       {"ignore_backups_list"}},
                      {}};
  syntax::Parsed p =
      syntax::parseConfig("aa = 1\nx2yz = 1\nname_b = 1\ndisplay_b_name = 1\nignore_backups_list = 1\n", "t.hcl");
  ASSERT_FALSE(p.diags.hasErrors());
  EXPECT_EQ(test::describe(attributeSlots(p.file->body, schema, *p.file->source)),
            "slots: - aa [0,2) - x2yz [7,11) - name_b [16,22) - display_b_name [27,41) - "
            "ignore_backups_list [46,65)\n");
}

TEST(DecodeContent, AttributeFindsTheFirstOfAName) {
  syntax::Parsed p = syntax::parseConfig("name = 1\nport = 2\n", "t.hcl");
  ASSERT_FALSE(p.diags.hasErrors());
  Diagnosed<Content> c = content(p.file->body, contentSchema(), *p.file->source);
  ASSERT_NE(c.value.attribute("port"), nullptr);
  // The line `name = 1` takes 9 bytes with its newline, so `port` spans 9 to 13.
  EXPECT_EQ(c.value.attribute("port")->nameSpan, (Span{9, 13}));
  EXPECT_EQ(c.value.attribute("missing"), nullptr);
}

}  // namespace

// The rows' files, for the route comparison.
std::vector<std::string> decodeTableFiles() {
  // Stands outside the unnamed namespace so that other files can link to it. It returns copies,
  // the value rows' files first and then the content rows'; the files of the block count test are
  // not among them.
  std::vector<std::string> out;
  for (const ValueRow& row : valueRows()) out.push_back(row.file);
  for (const ContentRow& row : contentRows()) out.push_back(row.file);
  return out;
}

}  // namespace hcl::decode
