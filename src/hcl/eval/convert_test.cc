/*
 * Tests the conversions to text, bool and list of text, and the merging of types. The tables hold
 * the input and the expected outcome as one string, in which a refused conversion reads "reason:
 * ...", so accepted and refused input share one comparison.
 */
#include "hcl/eval/convert.h"

#include <gtest/gtest.h>

#include <string>

#include "hcl/eval/unify.h"

namespace hcl {
namespace {

// The parse result is dereferenced unchecked, so `s` must be a valid number.
Value num(const char* s) { return Value::number(*Number::parse(s)); }
Value str(const char* s) { return Value::string(s); }
Value tup(std::vector<Value> v) { return Value::tuple(std::move(v)); }

struct Case {
  Value in;
  std::string want;  // the result, or "reason: ..." when refused
};

// Numbers come out in plain form and not as typed: 1.50 gives 1.5 and 1e3 gives 1000. An unknown
// tuple is refused for its type, while an unknown number, which could become text, is refused for
// being unknown.
TEST(ConvertTest, ToText) {
  Case cases[] = {
      {str("abc"), "abc"},
      {num("1433"), "1433"},
      {num("1.50"), "1.5"},
      {num("1e3"), "1000"},
      {Value::boolean(true), "true"},
      {Value::boolean(false), "false"},
      {Value::null(), "reason: null value is not allowed"},
      {tup({}), "reason: string required"},
      {Value::object({}), "reason: string required"},
      {Value::unknown(), "reason: value must be known"},
      {Value::unknown(Type::number()), "reason: value must be known"},
      {Value::unknown(Type::tuple({})), "reason: string required"},
  };
  for (const auto& c : cases) {
    auto got = toText(c.in);
    EXPECT_EQ(got ? *got : "reason: " + got.error().text(), c.want) << c.in.describe();
  }
}

// The texts "1" and "0" count as bools but the number 1 doesn't, and an unknown number is refused
// for its type as well.
TEST(ConvertTest, ToBool) {
  Case cases[] = {
      {Value::boolean(true), "true"},
      {str("true"), "true"},
      {str("1"), "true"},
      {str("false"), "false"},
      {str("0"), "false"},
      {str("yes"), "reason: a bool is required"},
      {str(""), "reason: a bool is required"},
      {str("True"), "reason: a bool is required; to convert from string, use lowercase \"true\""},
      {str("FALSE"), "reason: a bool is required; to convert from string, use lowercase \"false\""},
      {num("1"), "reason: bool required"},
      {tup({}), "reason: bool required"},
      {Value::null(), "reason: null value is not allowed"},
      {Value::unknown(), "reason: value must be known"},
      {Value::unknown(Type::number()), "reason: bool required"},
  };
  for (const auto& c : cases) {
    auto got = toBool(c.in);
    EXPECT_EQ(got ? (*got ? "true" : "false") : "reason: " + got.error().text(), c.want) << c.in.describe();
  }
}

TEST(ConvertTest, ToTextList) {
  Case cases[] = {
      {tup({}), ""},
      {tup({str("a"), num("1"), Value::boolean(true)}), "a|1|true|"},
      {str("prod"), "reason: list of string required"},
      {num("1"), "reason: list of string required"},
      {Value::object({{"a", str("b")}}), "reason: list of string required"},
      {tup({str("a"), tup({str("b")})}), "reason: element 1: string required"},
      {tup({str("a"), Value::null()}), "reason: null value is not allowed"},
      // A wrong type anywhere is reported before a null.
      {tup({Value::null(), Value::object({})}), "reason: element 1: string required"},
      {tup({str("a"), Value::unknown()}), "reason: value must be known"},
      {Value::null(), "reason: null value is not allowed"},
      {Value::unknown(), "reason: value must be known"},
  };
  for (const auto& c : cases) {
    auto got = toTexts(c.in);
    std::string text;
    if (got) {
      // The bar after each text keeps the count visible: an empty list gives "", while a list with
      // one empty text would give "|".
      for (const auto& s : *got) text += s + "|";
    } else {
      text = "reason: " + got.error().text();
    }
    EXPECT_EQ(text, c.want) << c.in.describe();
  }
}

// Types are compared by friendlyName, which for the tuple and object rows shows the kind and not
// the members. Those rows therefore prove that a common type exists, not what it holds.
TEST(ConvertTest, Unify) {
  struct U {
    Type a, b;
    std::string want;
  } cases[] = {
      {Type::number(), Type::string(), "string"},
      {Type::boolean(), Type::number(), "none"},
      {Type::dynamic(), Type::boolean(), "bool"},
      {Type::tuple({Type::number()}), Type::tuple({Type::string()}), "tuple"},
      {Type::tuple({}), Type::tuple({Type::string(), Type::number()}), "list of string"},
      {Type::tuple({Type::boolean()}), Type::tuple({Type::number(), Type::number()}), "none"},
      {Type::object({{"a", Type::number()}}), Type::object({{"b", Type::string()}}), "object"},
      {Type::object({}), Type::tuple({}), "none"},
  };
  for (const auto& c : cases) {
    auto t = unify(c.a, c.b);
    // "none" stands for unify() finding no common type.
    EXPECT_EQ(t ? t->friendlyName() : "none", c.want) << c.a.friendlyName() << " " << c.b.friendlyName();
  }
}

}  // namespace
}  // namespace hcl
