// What each kind of argument to setAttribute writes, which arguments compile
// at all, and which names and block types the writer refuses.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>

#include "hcl/syntax/parser.h"
#include "hcl/write/document.h"

namespace hcl::write {
namespace {

// What compiles: every integer and floating-point type is a number, bool a
// flag, text types text, a braced list of texts a list. A call whose value
// would be converted to something else does not compile.
template <typename T>
concept Settable = requires(Body& b, T v) {
  // Only overload resolution is tested: the call is never run, so no Body has to exist. The value
  // is a named variable of type T, so no literal gets special treatment.
  b.setAttribute("n", v);
};
// signed char counts as a small integer here, although plain char is refused below.
static_assert(Settable<int> && Settable<unsigned> && Settable<long long> && Settable<uint64_t> && Settable<short> &&
              Settable<signed char> && Settable<float> && Settable<double>);
static_assert(Settable<bool> && Settable<const char*> && Settable<std::string> && Settable<std::string_view> &&
              Settable<StringList> && Settable<hcl::Value>);
// A braced list has no type that T could stand for, so the call is spelled out instead of going
// through Settable.
static_assert(requires(Body & b) { b.setAttribute("n", {"a", "b"}); });
static_assert(!Settable<char>, "a character is neither surely text nor surely its code");
// These are integral types in the language and would convert to a number without a word if nothing
// stopped them.
static_assert(!Settable<wchar_t> && !Settable<char8_t> && !Settable<char16_t> && !Settable<char32_t>);
static_assert(!Settable<int*> && !Settable<const void*>, "a pointer to anything but text once became a bool");
// nullptr converts to const char*, so it needs a check apart from the other pointers.
static_assert(!Settable<std::nullptr_t>);
static_assert(!Settable<long double>, "it would be rounded to a double");
// An optional may be empty, so the caller has to unwrap it and decide what an empty one means.
static_assert(!Settable<std::optional<std::string>>);

// Value::number has to be as strict as setAttribute. A Value is itself settable, so a bool or a
// char let in here would reach the file as a number by that way.
template <typename T>
concept NumberValue = requires(T v) {
  hcl::Value::number(v);
};
static_assert(NumberValue<int> && NumberValue<uint64_t> && NumberValue<double> && NumberValue<float>);
static_assert(!NumberValue<bool> && !NumberValue<char> && !NumberValue<long double> && !NumberValue<const char*>);

// A block type literal compiles when it is a plain identifier.
static_assert(plainIdentifier("ag_name") && plainIdentifier("_x-1") && plainIdentifier("Server"));
// The compile-time check takes ASCII only: the last case is a letter outside ASCII. Such block
// types go through tryAppendBlock, which checks at run time.
static_assert(!plainIdentifier("bad type") && !plainIdentifier("") && !plainIdentifier("1x") &&
              !plainIdentifier("-x") && !plainIdentifier("a.b") && !plainIdentifier("\xD0\xB6"));

// The file each call writes as the only attribute of an empty document.
TEST(SetAttribute, WritesEachArgumentAsWhatItIs) {
  struct Case {
    const char* name;
    // Each call sits in its own function so that the overload is chosen from the argument's own
    // type. Storing the arguments in the table would first convert them to one common type.
    std::function<hcl::Status(Body&)> set;
    std::string want;
  };
  // The numeric cases sit at the edges of the conversions. The largest uint64 has more digits than
  // a double can hold exactly, so it must not pass through one. 1e21 and -2.5e-7 must come out
  // without an exponent, and 0.1f shows the digits of the double it widens to, not 0.1. Negative
  // zero keeps its sign.
  const Case cases[] = {
      {"int", [](Body& b) { return b.setAttribute("port", 1433); }, "port = 1433\n"},
      {"unsigned", [](Body& b) { return b.setAttribute("port", 42u); }, "port = 42\n"},
      {"negative long", [](Body& b) { return b.setAttribute("port", -7L); }, "port = -7\n"},
      {"largest uint64", [](Body& b) { return b.setAttribute("n", std::numeric_limits<uint64_t>::max()); },
       "n = 18446744073709551615\n"},
      {"smallest int64", [](Body& b) { return b.setAttribute("n", std::numeric_limits<int64_t>::min()); },
       "n = -9223372036854775808\n"},
      {"signed char", [](Body& b) { return b.setAttribute("n", static_cast<signed char>(-5)); }, "n = -5\n"},
      {"double", [](Body& b) { return b.setAttribute("ratio", 1.5); }, "ratio = 1.5\n"},
      {"quarter", [](Body& b) { return b.setAttribute("ratio", 0.25); }, "ratio = 0.25\n"},
      {"shortest text of 0.1", [](Body& b) { return b.setAttribute("ratio", 0.1); }, "ratio = 0.1\n"},
      {"a third", [](Body& b) { return b.setAttribute("ratio", 1.0 / 3); }, "ratio = 0.3333333333333333\n"},
      {"large double", [](Body& b) { return b.setAttribute("n", 1e21); }, "n = 1000000000000000000000\n"},
      {"small double", [](Body& b) { return b.setAttribute("n", -2.5e-7); }, "n = -0.00000025\n"},
      {"negative zero", [](Body& b) { return b.setAttribute("n", -0.0); }, "n = -0\n"},
      {"float, as the double it is", [](Body& b) { return b.setAttribute("n", 0.1f); }, "n = 0.10000000149011612\n"},
      {"bool", [](Body& b) { return b.setAttribute("on", true); }, "on = true\n"},
      {"literal", [](Body& b) { return b.setAttribute("key", "db01"); }, "key = \"db01\"\n"},
      {"string", [](Body& b) { return b.setAttribute("key", std::string("db\"01")); }, "key = \"db\\\"01\"\n"},
      {"braced list",
       [](Body& b) {
         return b.setAttribute("tags", {"a", "b"});
       },
       "tags = [\"a\", \"b\"]\n"},
      {"value", [](Body& b) { return b.setAttribute("n", hcl::Value::number(0.25)); }, "n = 0.25\n"},
      {"unicode name", [](Body& b) { return b.setAttribute("\xD0\xB8\xD0\xBC\xD1\x8F", 1); },
       "\xD0\xB8\xD0\xBC\xD1\x8F = 1\n"},
      {"name with dash and mark", [](Body& b) { return b.setAttribute("e\xCC\x81-x_1", 1); }, "e\xCC\x81-x_1 = 1\n"},
  };
  for (const auto& c : cases) {
    // A new document for each case keeps earlier attributes from changing the alignment or being
    // replaced: "port" and "n" are used many times.
    Document doc;
    hcl::Status s = c.set(doc.body());
    ASSERT_TRUE(s.ok()) << c.name << ": " << s.error().text();
    EXPECT_EQ(doc.render(), c.want) << c.name;
    // The text must also parse without findings. The values read back are not compared, since the
    // exact text was checked just above.
    auto back = syntax::parseConfig(doc.render(), "back.hcl");
    EXPECT_TRUE(back.diags.empty()) << c.name << ": " << back.diags.text();
  }
}

// A refused call says why and leaves the body as it was; what it would have
// written is a file the reader refuses.
TEST(SetAttribute, RefusesWhatTheReaderWouldRefuse) {
  // error is the full message, prefix included, and is compared exactly.
  struct Case {
    const char* name;
    std::function<hcl::Status(Body&)> set;
    std::string error;
    std::string unwritable;  // the file a writer without the check wrote; "" when none
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The bad names come with a text, a number, a flag, a list and a null, so the name check is seen
  // to hold for each kind of value. NaN takes two routes with two messages: as a double it is
  // refused by the number conversion, while Value::number turns it into an unknown value, which is
  // refused later as not writable.
  const Case cases[] = {
      {"blank in name", [](Body& b) { return b.setAttribute("bad name!", "x"); },
       "attribute name \"bad name!\" is not an identifier", "bad name! = \"x\"\n"},
      {"empty name", [](Body& b) { return b.setAttribute("", 1); }, "attribute name \"\" is not an identifier",
       " = 1\n"},
      {"digit first", [](Body& b) { return b.setAttribute("1st", true); },
       "attribute name \"1st\" is not an identifier", "1st = true\n"},
      {"dot", [](Body& b) { return b.setAttribute("a.b", StringList{"x"}); },
       "attribute name \"a.b\" is not an identifier", "a.b = [\"x\"]\n"},
      {"invalid UTF-8", [](Body& b) { return b.setAttribute("a\xFF", hcl::Value::null()); },
       "attribute name \"a\\xff\" is not an identifier", "a\xFF = null\n"},
      {"NaN", [nan](Body& b) { return b.setAttribute("n", nan); }, "n: nan is not a number the reader takes", ""},
      {"infinity", [inf](Body& b) { return b.setAttribute("n", -inf); }, "n: -inf is not a number the reader takes",
       ""},
      {"NaN as a value", [nan](Body& b) { return b.setAttribute("n", hcl::Value::number(nan)); },
       "n: value: an unknown value cannot be written", ""},
  };
  for (const auto& c : cases) {
    Document doc;
    // One attribute is written first, so that the comparison after the refusal would show a lost
    // or changed item as well as an added one.
    EXPECT_TRUE(doc.body().setAttribute("kept", 1).ok());
    hcl::Status s = c.set(doc.body());
    ASSERT_FALSE(s.ok()) << c.name;
    EXPECT_EQ(s.error().text(), c.error) << c.name;
    EXPECT_EQ(doc.render(), "kept = 1\n") << c.name;
    if (!c.unwritable.empty()) {
      // This shows that the refusal is needed: the parser reports the file that the bad name would
      // have given.
      EXPECT_FALSE(syntax::parseConfig(c.unwritable, "w.hcl").diags.empty()) << c.name;
    }
  }
}

// The first type lies outside ASCII and is still an identifier. Its label holds a blank, which is
// allowed because labels are written in quotes and only the type has to be an identifier.
TEST(TryAppendBlock, TakesIdentifiersAndRefusesTheRest) {
  Document doc;
  hcl::Result<Body*> server = doc.body().tryAppendBlock("\xD1\x81\xD0\xB5\xD1\x80\xD0\xB2\xD0\xB5\xD1\x80", {"a b"});
  ASSERT_TRUE(server.ok()) << server.error().text();
  // The returned pointer leads into the block that the document owns, so what is set here appears
  // in the rendering below.
  EXPECT_TRUE((*server)->setAttribute("port", 1433).ok());
  // Refused before anything is appended, which is why the rendering below holds the first block
  // alone.
  hcl::Result<Body*> bad = doc.body().tryAppendBlock("bad type", {"x"});
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().text(), "block type \"bad type\" is not an identifier");
  EXPECT_FALSE(doc.body().tryAppendBlock("", {}).ok());
  const std::string want = "\xD1\x81\xD0\xB5\xD1\x80\xD0\xB2\xD0\xB5\xD1\x80 \"a b\" {\n  port = 1433\n}\n";
  EXPECT_EQ(doc.render(), want);
  EXPECT_TRUE(syntax::parseConfig(doc.render(), "back.hcl").diags.empty());
  // What the type would have written reads back as another block.
  auto misread = syntax::parseConfig("bad type \"x\" {\n}\n", "w.hcl");
  // The size is asserted, not just expected, because the next lines index the first block.
  ASSERT_EQ(misread.file->body.blocks.size(), 1u);
  EXPECT_EQ(misread.file->body.blocks[0]->type, "bad");
  const auto& labels = misread.file->body.blocks[0]->labels;
  // The reader takes the bare word after "bad" as a first label, so the mistake would give no
  // syntax error, only a block of another type with two labels.
  EXPECT_EQ(std::vector<std::string_view>(labels.begin(), labels.end()), (std::vector<std::string_view>{"type", "x"}));
}

}  // namespace
}  // namespace hcl::write
