/*
 * Exercises the binding between HCL bodies and C++ structs in both directions. Fields
 * specialisations describe the test structs: static assertions check what a description may name,
 * and the tests then parse text, decode it into a struct, write the struct to a document and
 * compare the rendered text together with the diagnostics. Most expectations are whole outputs, so
 * the wording, source range and order of diagnostics count as well as the values. The
 * specialisations stand before the tests because decode and write need them when they are
 * instantiated.
 */
#include "hcl/bind.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "hcl/functions.h"
#include "hcl/syntax/parser.h"

// Members of every convertible type, each optional so that what was not
// given is not written back.
struct Every {
  std::optional<bool> b;
  std::optional<int8_t> i8;
  std::optional<uint16_t> u16;
  std::optional<int64_t> i64;
  std::optional<uint64_t> u64;
  std::optional<float> f32;
  std::optional<double> f;
  std::optional<std::string> s;
  std::optional<std::vector<int>> ints;
  std::optional<std::map<std::string, double>> weights;
  std::optional<std::vector<std::vector<std::string>>> groups;
  // Takes a value of whatever shape without conversion, nulls inside lists included.
  std::optional<hcl::Value> raw;
};

// The order of this list is the order in which members are written, whatever the order in the file
// that was read.
template <>
struct hcl::bind::Fields<Every> {
  static constexpr auto list =
      fields(field("b", &Every::b), field("i8", &Every::i8), field("u16", &Every::u16), field("i64", &Every::i64),
             field("u64", &Every::u64), field("f32", &Every::f32), field("f", &Every::f), field("s", &Every::s),
             field("ints", &Every::ints), field("weights", &Every::weights), field("groups", &Every::groups),
             field("raw", &Every::raw));
};

struct Listen {
  // A default other than the empty string, so that the tests can tell a kept default from a
  // cleared member.
  std::string address = "0.0.0.0";
  uint16_t port = 0;
  bool operator==(const Listen&) const = default;
};
struct Backend {
  std::string name;
  std::vector<std::string> hosts;
  // The type alone makes this attribute optional; its description needs no optional() call.
  std::optional<double> weight;
  bool operator==(const Backend&) const = default;
};
struct Tls {
  std::string cert;
  bool operator==(const Tls&) const = default;
};
struct Service {
  std::string zone;  // the second label of a service block; the first is its key
  int workers = 1;
  // Left unset, it is written as null, which is why "extra = null" appears in the expected texts.
  hcl::Value extra;
  Listen listen;
  std::optional<Tls> tls;
  std::vector<Backend> backends;
  // Value::equals answers with an optional bool, so its result is compared with a true one: an
  // answer that holds no value counts as not equal. The other members compare directly.
  bool operator==(const Service& o) const {
    return zone == o.zone && workers == o.workers && extra.equals(o.extra) == std::optional<bool>(true) &&
           listen == o.listen && tls == o.tls && backends == o.backends;
  }
};
struct Config {
  std::string owner;
  std::map<std::string, std::string> env;
  // Keyed by the block's first label. A std::map is ordered by key, so services are written in key
  // order and not in file order: "api" comes before "web" even when "web" was read first.
  std::map<std::string, Service> services;
  bool operator==(const Config&) const = default;
};

template <>
struct hcl::bind::Fields<Listen> {
  // Without optional() an attribute is required, as port is here: leaving it out or giving null is
  // an error, although the member has a default.
  static constexpr auto list = fields(field("address", &Listen::address).optional(), field("port", &Listen::port));
};
template <>
struct hcl::bind::Fields<Backend> {
  // The label fills a member from the block's header, so in backend "b1" the name is "b1" and no
  // name attribute is expected in the body.
  static constexpr auto list =
      fields(label("name", &Backend::name), field("hosts", &Backend::hosts), field("weight", &Backend::weight));
};
template <>
struct hcl::bind::Fields<Tls> {
  static constexpr auto list = fields(field("cert", &Tls::cert));
};
template <>
struct hcl::bind::Fields<Service> {
  // The member's type sets how many blocks are allowed: a plain struct needs exactly one, a
  // std::optional takes none or one, and a vector takes the limits given here, one or two
  // backends.
  static constexpr auto list = fields(label("zone", &Service::zone), field("workers", &Service::workers).optional(),
                                      field("extra", &Service::extra).optional(), block("listen", &Service::listen),
                                      block("tls", &Service::tls), block("backend", &Service::backends).min(1).max(2));
};
template <>
struct hcl::bind::Fields<Config> {
  // key("id") gives the map key a name for diagnostics, since no member holds it. With the zone
  // label this makes the "2 labels (id, zone)" of the messages below.
  static constexpr auto list = fields(field("owner", &Config::owner), field("env", &Config::env).optional(),
                                      block("service", &Config::services).key("id"));
};

namespace hcl::bind {
namespace {

// What a member type may be, checked at compile time: a description naming
// a member of any other type does not compile.
template <typename M>
concept Bindable = requires(M Every::*m) {
  // Checked for compiling and never run. M need not be the type of a real member of Every, because
  // a pointer-to-member type can be formed for it anyway.
  field("x", m);
};
template <typename M>
concept BindableBlocks = requires(M Config::*m) {
  // The same check for blocks, with Config standing in as the owning struct.
  block("x", m);
};
// Has no Fields specialisation, so it must be refused as a block's type.
struct NotDescribed {
  int a = 0;
};

// Containers may nest, as the vector of maps shows, and an optional may wrap a plain type.
static_assert(Bindable<std::optional<uint16_t>> && Bindable<int> && Bindable<bool> && Bindable<double> &&
              Bindable<std::string> && Bindable<Value> && Bindable<std::vector<std::map<std::string, bool>>>);
// Refused are character types, text that does not own its bytes, an optional anywhere but
// outermost, maps whose keys are not strings, and a described struct used as an attribute.
static_assert(!Bindable<char> && !Bindable<const char*> && !Bindable<long double> && !Bindable<std::string_view> &&
              !Bindable<wchar_t> && !Bindable<std::vector<char>> && !Bindable<std::optional<std::optional<int>>> &&
              !Bindable<std::vector<std::optional<int>>> && !Bindable<std::map<int, int>> && !Bindable<Listen>);
// The four shapes a block member can take: required, optional, repeated and keyed by label.
static_assert(BindableBlocks<Listen> && BindableBlocks<std::optional<Listen>> && BindableBlocks<std::vector<Listen>> &&
              BindableBlocks<std::map<std::string, Listen>>);
// The element must be a described struct itself, so a vector of optionals fails, and a map must
// have string keys.
static_assert(!BindableBlocks<NotDescribed> && !BindableBlocks<std::vector<NotDescribed>> && !BindableBlocks<int> &&
              !BindableBlocks<std::map<int, Listen>> && !BindableBlocks<std::vector<std::optional<Listen>>>);
// Limits only where the member holds several blocks.
template <typename F>
concept Limitable = requires(F f) {
  // min stands for both limits; on a member that holds a single block the call must not compile.
  f.min(1);
};
static_assert(Limitable<BlockField<Config, std::vector<Listen>>> && !Limitable<BlockField<Config, Listen>> &&
              !Limitable<BlockField<Config, std::optional<Listen>>>);

// Names repeated within a description are found (fields() refuses them
// when the program is compiled); a label may share an attribute's name.
static_assert(detail::firstRepeatedName(FieldList{std::tuple(field("port", &Listen::port),
                                                             field("address", &Listen::address),
                                                             field("port", &Listen::address))}) == 2);
// The result is the index, from 0, of the first entry whose name was already taken. Here the block
// "hosts" at index 2 repeats the attribute at index 1, so attributes and blocks share one set of
// names.
static_assert(detail::firstRepeatedName(FieldList{std::tuple(label("name", &Backend::name),
                                                             field("hosts", &Backend::hosts),
                                                             block("hosts", &Config::services))}) == 2);
// The label and the attribute are both called "name" without a clash. A result equal to the number
// of entries, here 3, means that nothing is repeated.
static_assert(detail::firstRepeatedName(FieldList{std::tuple(
                  label("name", &Backend::name), field("name", &Backend::hosts), label("zone", &Backend::name))}) == 3);
// Service has six entries, so 6 again means no repeated name.
static_assert(detail::firstRepeatedName(Fields<Service>::list) == 6);

// The decoded struct written back, then one line per diagnostic.
template <Described T>
std::string decodeAndShow(const std::string& text, const EvalContext* ctx = nullptr) {
  // Text that does not parse returns at once, so rows that reach decode hold valid syntax and
  // their diagnostics come from evaluation or binding.
  syntax::Parsed p = syntax::parseConfig(text, "t.hcl");
  if (p.diags.hasErrors()) return "parse: " + p.diags.text();
  Diagnosed<T> got = decode<T>(*p.file, ctx);
  hcl::write::Document doc;
  std::string out;
  // The value is written even when decoding gave diagnostics, so each expectation also shows what
  // the members were left holding.
  if (hcl::Status s = write(got.value, doc.body()); !s) out += "write: " + s.error().text() + "\n";
  out += doc.render();
  for (const Diagnostic& d : got.diags) out += d.text() + "\n";
  return out;
}

// file is the HCL text to read; want is the written struct followed by its diagnostics.
struct Row {
  const char* name;
  const char* file;
  const char* want;
};

TEST(Bind, EachMemberTypeConvertsOrSaysWhyNot) {
  // Ranges are line, first column and the column after the last. In "u16 = 65536" the value starts
  // at column 7 and has five digits, which gives 1,7-12. A value that does not convert leaves its
  // member unset, so those rows expect no attribute before the diagnostic, and one bad element
  // leaves the whole list or map unset. The int64 limits must be checked exactly: a double cannot
  // tell 9223372036854775807 from 9223372036854775808.
  const Row rows[] = {
      {"bool", "b = true\n", "b = true\n"},
      {"bool from text", "b = \"false\"\n", "b = false\n"},
      {"bool from a number", "b = 1\n",
       "t.hcl:1,5-6: Incorrect attribute value type; Inappropriate value for attribute \"b\": bool required.\n"},
      {"int8 at its least", "i8 = -128\n", "i8 = -128\n"},
      {"int8 beyond", "i8 = 128\n",
       "t.hcl:1,6-9: Incorrect attribute value type; Inappropriate value for attribute \"i8\": a whole number "
       "between -128 and 127 is required.\n"},
      {"uint16 at its most", "u16 = 65535\n", "u16 = 65535\n"},
      {"uint16 from text", "u16 = \"8080\"\n", "u16 = 8080\n"},
      {"uint16 beyond", "u16 = 65536\n",
       "t.hcl:1,7-12: Incorrect attribute value type; Inappropriate value for attribute \"u16\": a whole number "
       "between 0 and 65535 is required.\n"},
      {"uint16 below", "u16 = -1\n",
       "t.hcl:1,7-9: Incorrect attribute value type; Inappropriate value for attribute \"u16\": a whole number "
       "between 0 and 65535 is required.\n"},
      {"uint16 not whole", "u16 = 1.5\n",
       "t.hcl:1,7-10: Incorrect attribute value type; Inappropriate value for attribute \"u16\": a whole number "
       "between 0 and 65535 is required.\n"},
      {"uint16 from words", "u16 = \"eighty\"\n",
       "t.hcl:1,7-15: Incorrect attribute value type; Inappropriate value for attribute \"u16\": a number is "
       "required.\n"},
      {"int64 at its most", "i64 = 9223372036854775807\n", "i64 = 9223372036854775807\n"},
      {"int64 beyond", "i64 = 9223372036854775808\n",
       "t.hcl:1,7-26: Incorrect attribute value type; Inappropriate value for attribute \"i64\": a whole number "
       "between -9223372036854775808 and 9223372036854775807 is required.\n"},
      {"uint64 at its most", "u64 = 18446744073709551615\n", "u64 = 18446744073709551615\n"},
      {"uint64 beyond", "u64 = 18446744073709551616\n",
       "t.hcl:1,7-27: Incorrect attribute value type; Inappropriate value for attribute \"u64\": a whole number "
       "between 0 and 18446744073709551615 is required.\n"},
      {"float", "f32 = 0.25\n", "f32 = 0.25\n"},
      {"float beyond", "f32 = 1e40\n",
       "t.hcl:1,7-11: Incorrect attribute value type; Inappropriate value for attribute \"f32\": a number that "
       "fits a floating-point value is required.\n"},
      {"double", "f = 2.5e-3\n", "f = 0.0025\n"},
      {"double from an expression", "f = 1 / 4\n", "f = 0.25\n"},
      {"string", "s = \"db01\"\n", "s = \"db01\"\n"},
      {"string from a number", "s = 5\n", "s = \"5\"\n"},
      {"string from a list", "s = [\"a\"]\n",
       "t.hcl:1,5-10: Incorrect attribute value type; Inappropriate value for attribute \"s\": string required.\n"},
      {"null for an optional member", "s = null\n", ""},
      {"list", "ints = [1, 2]\n", "ints = [1, 2]\n"},
      {"list with a bad element", "ints = [1, \"x\"]\n",
       "t.hcl:1,8-16: Incorrect attribute value type; Inappropriate value for attribute \"ints\": element 1: a "
       "number is required.\n"},
      {"list with a null", "ints = [1, null]\n",
       "t.hcl:1,8-17: Incorrect attribute value type; Inappropriate value for attribute \"ints\": element 1: null "
       "value is not allowed.\n"},
      {"list from a number", "ints = 1\n",
       "t.hcl:1,8-9: Incorrect attribute value type; Inappropriate value for attribute \"ints\": list of number "
       "required.\n"},
      {"map", "weights = {b = 0.5, a = 2}\n", "weights = {\n  a = 2\n  b = 0.5\n}\n"},
      {"map from a list", "weights = [1]\n",
       "t.hcl:1,11-14: Incorrect attribute value type; Inappropriate value for attribute \"weights\": map of "
       "number required.\n"},
      {"map with a bad element", "weights = {a = true}\n",
       "t.hcl:1,11-21: Incorrect attribute value type; Inappropriate value for attribute \"weights\": element "
       "\"a\": number required.\n"},
      {"list of lists", "groups = [[\"a\"], []]\n", "groups = [[\"a\"], []]\n"},
      {"list of lists with a bad element", "groups = [[\"a\"], [[]]]\n",
       "t.hcl:1,10-23: Incorrect attribute value type; Inappropriate value for attribute \"groups\": element 1: "
       "element 0: string required.\n"},
      {"a raw value as it is", "raw = [1, \"a\", null, {k = true}]\n",
       "raw = [\n  1,\n  \"a\",\n  null,\n  {\n    k = true\n  },\n]\n"},
      {"an expression that fails", "s = nothing\n",
       "t.hcl:1,5-12: Variables not allowed; Variables may not be used here.\n"},
  };
  // decodeAndShow gets no context here, so a bare name such as "nothing" cannot be resolved and
  // the evaluation error is reported in place of a type error.
  for (const Row& row : rows) EXPECT_EQ(decodeAndShow<Every>(row.file), row.want) << row.name;
}

TEST(Bind, EachMismatchIsADiagnosticAtItsRange) {
  // Each mistake leaves the rest of the file to be decoded. A missing argument or block is
  // reported as an empty range where the body starts: for service "api" "eu" the brace is at
  // column 20, hence 2,20-20. Of duplicate single blocks the first is kept, while backends over
  // the limit all stay in the value. A block with too few or too many labels is dropped whole, and
  // so is a second one with a key already taken. A value that does not fit leaves its member at
  // the default.
  const Row rows[] = {
      {"everything in place",
       "owner = \"ops\"\nservice \"api\" \"eu\" {\n  listen {\n    port = 80\n  }\n  backend \"b1\" {\n"
       "    hosts = [\"h1\"]\n  }\n}\n",
       "owner = \"ops\"\nenv   = {}\n\nservice \"api\" \"eu\" {\n  workers = 1\n  extra   = null\n\n  listen {\n"
       "    address = \"0.0.0.0\"\n    port    = 80\n  }\n\n  backend \"b1\" {\n    hosts = [\"h1\"]\n  }\n}\n"},
      {"an unknown argument and a missing one", "ownr = \"ops\"\n",
       "owner = \"\"\nenv   = {}\n"
       "t.hcl:1,1-1: Missing required argument; The argument \"owner\" is required, but no definition was found.\n"
       "t.hcl:1,1-5: Unsupported argument; An argument named \"ownr\" is not expected here. Did you mean "
       "\"owner\"?\n"},
      {"an unknown block type", "owner = \"ops\"\nservise \"api\" \"eu\" {\n}\n",
       "owner = \"ops\"\nenv   = {}\n"
       "t.hcl:2,1-8: Unsupported block type; Blocks of type \"servise\" are not expected here. Did you mean "
       "\"service\"?\n"},
      {"a missing block, a duplicate one, too few and too many",
       "owner = \"ops\"\nservice \"api\" \"eu\" {\n}\nservice \"web\" \"us\" {\n  listen {\n    port = 1\n  }\n"
       "  listen {\n    port = 2\n  }\n  tls {\n    cert = \"a\"\n  }\n  tls {\n    cert = \"b\"\n  }\n"
       "  backend \"a\" {\n    hosts = []\n  }\n  backend \"b\" {\n    hosts = []\n  }\n"
       "  backend \"c\" {\n    hosts = []\n  }\n}\n",
       "owner = \"ops\"\nenv   = {}\n\nservice \"api\" \"eu\" {\n  workers = 1\n  extra   = null\n\n  listen {\n"
       "    address = \"0.0.0.0\"\n    port    = 0\n  }\n}\n\nservice \"web\" \"us\" {\n  workers = 1\n"
       "  extra   = null\n\n  listen {\n    address = \"0.0.0.0\"\n    port    = 1\n  }\n\n  tls {\n"
       "    cert = \"a\"\n  }\n\n  backend \"a\" {\n    hosts = []\n  }\n\n  backend \"b\" {\n    hosts = []\n"
       "  }\n\n  backend \"c\" {\n    hosts = []\n  }\n}\n"
       "t.hcl:2,20-20: Missing listen block; A listen block is required.\n"
       "t.hcl:2,20-20: Missing backend block; A backend block is required.\n"
       "t.hcl:8,3-9: Duplicate listen block; Only one listen block is allowed. Another was defined at "
       "t.hcl:5,3-9.\n"
       "t.hcl:14,3-6: Duplicate tls block; Only one tls block is allowed. Another was defined at t.hcl:11,3-6.\n"
       "t.hcl:23,3-14: Too many backend blocks; No more than 2 \"backend\" blocks are allowed.\n"},
      {"labels missing, extra, and a key taken twice",
       "owner = \"ops\"\nservice \"api\" {\n}\nservice \"a\" \"b\" \"c\" {\n}\n"
       "service \"web\" \"eu\" {\n  listen {\n    port = 1\n  }\n  backend {\n    hosts = []\n  }\n}\n"
       "service \"web\" \"us\" {\n  listen {\n    port = 2\n  }\n  backend \"x\" {\n    hosts = []\n  }\n}\n",
       "owner = \"ops\"\nenv   = {}\n\nservice \"web\" \"eu\" {\n  workers = 1\n  extra   = null\n\n  listen {\n"
       "    address = \"0.0.0.0\"\n    port    = 1\n  }\n}\n"
       "t.hcl:2,15-16: Missing zone for service; All service blocks must have 2 labels (id, zone).\n"
       "t.hcl:4,17-20: Extraneous label for service; Only 2 labels (id, zone) are expected for service blocks.\n"
       "t.hcl:10,11-12: Missing name for backend; All backend blocks must have 1 labels (name).\n"
       "t.hcl:14,1-19: Duplicate service block; Only one service block with the id \"web\" is allowed. Another "
       "was defined at t.hcl:6,1-19.\n"},
      {"values that do not fit their members",
       "owner = [\"ops\"]\nenv = {a = [1]}\nservice \"api\" \"eu\" {\n  workers = \"many\"\n  listen {\n"
       "    port = 70000\n    address = null\n  }\n  backend \"b\" {\n    hosts = null\n    weight = \"heavy\"\n"
       "  }\n}\n",
       "owner = \"\"\nenv   = {}\n\nservice \"api\" \"eu\" {\n  workers = 1\n  extra   = null\n\n  listen {\n"
       "    address = \"0.0.0.0\"\n    port    = 0\n  }\n\n  backend \"b\" {\n    hosts = []\n  }\n}\n"
       "t.hcl:1,9-16: Incorrect attribute value type; Inappropriate value for attribute \"owner\": string "
       "required.\n"
       "t.hcl:2,7-16: Incorrect attribute value type; Inappropriate value for attribute \"env\": element \"a\": "
       "string required.\n"
       "t.hcl:4,13-19: Incorrect attribute value type; Inappropriate value for attribute \"workers\": a number "
       "is required.\n"
       "t.hcl:6,12-17: Incorrect attribute value type; Inappropriate value for attribute \"port\": a whole "
       "number between 0 and 65535 is required.\n"
       "t.hcl:10,13-17: Incorrect attribute value type; Inappropriate value for attribute \"hosts\": null value "
       "is not allowed.\n"
       "t.hcl:11,14-21: Incorrect attribute value type; Inappropriate value for attribute \"weight\": a number "
       "is required.\n"},
  };
  // Config is used because it reaches each kind of block member: services by key, one listen, an
  // optional tls and a list of backends.
  for (const Row& row : rows) EXPECT_EQ(decodeAndShow<Config>(row.file), row.want) << row.name;
}

// Read, write, read again: the second reading is the first, and writing it
// gives the same text.
TEST(Bind, WhatIsWrittenReadsBackTheSame) {
  // Needed only for the first reading, whose text calls functions and uses region.
  EvalContext ctx;
  ctx.functions = functions::standard();
  ctx.variables["region"] = Value::string("eu");
  // The second row shows that results are written and not expressions: max(2, 8) becomes 8, 8000 +
  // 443 becomes 8443, and upper("ops-${region}") becomes "OPS-EU". The keys of an object come out
  // sorted, so n stands before on, and a key that is no plain name, such as "a b", keeps its
  // quotes.
  const Row rows[] = {
      {"defaults filled in",
       "owner = \"ops\"\nservice \"api\" \"eu\" {\n  listen {\n    port = 80\n  }\n"
       "  backend \"b1\" {\n    hosts = []\n  }\n}\n",
       "owner = \"ops\"\nenv   = {}\n\nservice \"api\" \"eu\" {\n  workers = 1\n  extra   = null\n\n  listen {\n"
       "    address = \"0.0.0.0\"\n    port    = 80\n  }\n\n  backend \"b1\" {\n    hosts = []\n  }\n}\n"},
      {"computed values, every kind of block",
       "owner = upper(\"ops-${region}\")\nenv = {HOME = \"/srv\", \"a b\" = \"\\\"q\\\"\"}\n"
       "service \"web\" \"eu\" {\n  workers = max(2, 8)\n  extra = {on = true, n = [1.5]}\n"
       "  listen {\n    address = \"10.0.0.1\"\n    port = 8000 + 443\n  }\n  tls {\n    cert = \"c.pem\"\n  }\n"
       "  backend \"b1\" {\n    hosts = split(\",\", \"h1,h2\")\n    weight = 0.5\n  }\n"
       "  backend \"b2\" {\n    hosts = []\n  }\n}\nservice \"api\" \"us\" {\n  listen {\n    port = 1\n  }\n"
       "  backend \"only\" {\n    hosts = [\"x\"]\n  }\n}\n",
       "owner = \"OPS-EU\"\nenv   = {\n  HOME  = \"/srv\"\n  \"a b\" = \"\\\"q\\\"\"\n}\n\nservice \"api\" \"us\" {\n"
       "  workers = 1\n  extra   = null\n\n  listen {\n    address = \"0.0.0.0\"\n    port    = 1\n  }\n\n"
       "  backend \"only\" {\n    hosts = [\"x\"]\n  }\n}\n\nservice \"web\" \"eu\" {\n  workers = 8\n"
       "  extra   = {\n    n  = [1.5]\n    on = true\n  }\n\n"
       "  listen {\n    address = \"10.0.0.1\"\n    port    = 8443\n  }\n\n"
       "  tls {\n    cert = \"c.pem\"\n  }\n\n  backend \"b1\" {\n    hosts  = [\"h1\", \"h2\"]\n    weight = 0.5\n"
       "  }\n\n  backend \"b2\" {\n    hosts = []\n  }\n}\n"},
  };
  for (const Row& row : rows) {
    syntax::Parsed first = syntax::parseConfig(row.file, "first.hcl");
    // Asserted, because decode needs a parsed tree and a failed row would only give misleading
    // errors further down.
    ASSERT_FALSE(first.diags.hasErrors()) << row.name << ": " << first.diags.text();
    Diagnosed<Config> read = decode<Config>(*first.file, &ctx);
    // Stricter than hasErrors: a valid row may not give even a warning.
    ASSERT_TRUE(read.diags.empty()) << row.name << ": " << read.diags.text();
    hcl::write::Document doc;
    ASSERT_TRUE(write(read.value, doc.body()).ok()) << row.name;
    const std::string text = doc.render();
    EXPECT_EQ(text, row.want) << row.name;

    syntax::Parsed second = syntax::parseConfig(text, "second.hcl");
    ASSERT_FALSE(second.diags.hasErrors()) << row.name << ": " << second.diags.text();
    // Decoded without a context, which works only if the written text holds plain values and no
    // variables or function calls.
    Diagnosed<Config> again = decode<Config>(*second.file);
    EXPECT_TRUE(again.diags.empty()) << row.name << ": " << again.diags.text();
    // Compares through the structs' own operators, so Service's handling of extra applies here
    // too.
    EXPECT_EQ(again.value, read.value) << row.name;
    hcl::write::Document doc2;
    ASSERT_TRUE(write(again.value, doc2.body()).ok()) << row.name;
    // Writing the second value must give the same bytes, so rendering is stable after one pass.
    EXPECT_EQ(doc2.render(), text) << row.name;
  }
}

// An optional member keeps the value it was made with when its attribute is
// absent or null; a required one refuses null.
TEST(Bind, AbsentAndNullKeepDefaults) {
  EXPECT_EQ(decodeAndShow<Listen>("port = 1\naddress = null\n"), "address = \"0.0.0.0\"\nport    = 1\n");
  // port is required, so null is reported, and the member still keeps the 0 it was made with.
  EXPECT_EQ(decodeAndShow<Listen>("port = null\n"),
            "address = \"0.0.0.0\"\nport    = 0\n"
            "t.hcl:1,8-12: Incorrect attribute value type; Inappropriate value for attribute \"port\": null value "
            "is not allowed.\n");
}

// A tree left partial by mistakes in the file decodes as far as it goes.
TEST(Bind, APartialTreeDecodesAsFarAsItGoes) {
  const Row rows[] = {
      {"a value missing", "port = \naddress = \"h\"\n",
       "parse: t.hcl:1,8-2,1: Invalid expression; Expected the start of an expression, but found an invalid "
       "expression token.\n"
       "t.hcl:1,8-2,1: Incorrect attribute value type; Inappropriate value for attribute \"port\": null value is "
       "not allowed.\n"
       "address = \"h\"\nport    = 0\n"},
      {"a block not closed", "port = 1\nextra {\n  a = 1\n",
       "parse: t.hcl:2,7-8: Unclosed configuration block; There is no closing brace for this block before the end "
       "of the file. This may be caused by incorrect brace nesting elsewhere in this file.\n"
       "t.hcl:2,1-6: Unsupported block type; Blocks of type \"extra\" are not expected here.\n"
       "address = \"0.0.0.0\"\nport    = 1\n"},
  };
  for (const Row& row : rows) {
    syntax::Parsed p = syntax::parseConfig(row.file, "t.hcl");
    // Makes sure that the row really is broken; a text that parsed would not test a partial tree.
    ASSERT_TRUE(p.diags.hasErrors()) << row.name;
    // decodeAndShow would stop at the parse errors, so the steps are done by hand here, using the
    // tree that the parser returns beside its errors.
    Diagnosed<Listen> got = decode<Listen>(*p.file);
    std::string text = "parse: " + p.diags.text() + "\n";
    for (const Diagnostic& d : got.diags) text += d.text() + "\n";
    hcl::write::Document doc;
    ASSERT_TRUE(write(got.value, doc.body()).ok()) << row.name;
    EXPECT_EQ(text + doc.render(), row.want) << row.name;
  }
}

TEST(Bind, WritingRefusesWhatCannotBeRead) {
  // Every other member stays unset and is skipped when writing, so the error can come only from f.
  Every nan;
  nan.f = std::numeric_limits<double>::quiet_NaN();
  hcl::write::Document doc;
  hcl::Status s = write(nan, doc.body());
  // Asserted before the error is read, since a successful status has none to show.
  ASSERT_FALSE(s.ok());
  // The message starts with the attribute's name, so the caller can tell which member could not be
  // written.
  EXPECT_EQ(s.error().text(), "f: the result is not a finite number");
}

}  // namespace
}  // namespace hcl::bind
