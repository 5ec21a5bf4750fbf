/*
 * Tests the standard functions from the outside: each case is the text of a call, evaluated with
 * the full set and compared with the printed value and diagnostics. Parsing, argument conversion,
 * the null and unknown rules and the function bodies are thus exercised together. After one test
 * per group come tests across the groups, for null, unknown and wrongly typed arguments, for deep
 * JSON and for the list of names. Messages and ranges are compared in full, so a change of wording
 * or of a parameter's name in the library shows up here.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hcl/functions/evaluated_text.h"
#include "hcl/functions/library.h"

namespace hcl::functions {
namespace {

// Results are printed in the language's own notation, so a string keeps its quotes: "null" in
// quotes is a string of four letters, bare null is the null value.
struct Case {
  std::string call;
  std::string want;  // the value, then " | " and each diagnostic
};

// Parses and evaluates `text` with the standard functions and the variables
// `unknown` (an unknown value) and `nothing` (null).
std::string evalText(const std::string& text) {
  // Built anew for every case, so no case can depend on what an earlier one left behind.
  EvalContext ctx;
  ctx.functions = standard();
  ctx.variables["unknown"] = Value::unknown();
  ctx.variables["nothing"] = Value::null();
  // The file name given here heads the ranges in the expected texts.
  return testing::evaluatedText(text, ctx, "f.hcl");
}

void check(const std::vector<Case>& cases) {
  // EXPECT_EQ lets the loop run on after a mismatch, and the call is printed because all cases
  // share this one line.
  for (const Case& c : cases) EXPECT_EQ(evalText(c.call), c.want) << c.call;
}

// Characters are counted as a reader sees them, not as bytes. The letter e and the combining
// accent U+0301 form one unit, so substr with length 1 returns both, and strlen counts that pair
// and the joined emoji as 2. A negative offset counts from the end and a length of -1 runs to the
// end: -3 and -1 on hello give llo. An offset past the end gives an empty string. replace goes
// left to right without overlap, so replacing aa by b turns aaa into ba.
TEST(StandardFunctionsTest, Strings) {
  check({
      {R"(upper("héllo wörld"))", R"("HÉLLO WÖRLD")"},
      {R"(lower("ÀB c"))", R"("àb c")"},
      {"upper(12)", R"("12")"},
      {"upper([])",
       "(unknown) | f.hcl:1,7-9: Invalid function argument; Invalid value for \"str\" parameter: string required."},
      {"upper(nothing)",
       "(unknown) | f.hcl:1,7-14: Invalid function argument; Invalid value for \"str\" parameter: argument must not be "
       "null."},
      {"upper(unknown)", "(unknown string)"},
      {"upper()",
       "(unknown) | f.hcl:1,7-8: Not enough function arguments; Function \"upper\" expects 1 argument(s). "
       "Missing value for \"str\"."},
      {R"(upper("a", "b"))",
       "(unknown) | f.hcl:1,12-15: Too many function arguments; Function \"upper\" expects only 1 argument(s)."},
      {R"(trim("?!hello?!", "!?"))", R"("hello")"},
      {R"(trim("ééaéé", "é"))", R"("a")"},
      {R"(trimspace("  \n\thi there \u00a0"))", R"("hi there")"},
      {R"(replace("a-b-c", "-", "+"))", R"("a+b+c")"},
      {R"(replace("aaa", "aa", "b"))", R"("ba")"},
      {R"(split(",", "a,b,,c"))", R"(["a", "b", "", "c"])"},
      {R"(split(",", ""))", R"([""])"},
      {R"(split("", "añ"))", R"(["a", "ñ"])"},
      {R"(join(", ", ["a", "b"], ["c"]))", R"("a, b, c")"},
      {R"(join("-", [1, true]))", R"("1-true")"},
      {R"(join(","))",
       "(unknown) | f.hcl:1,1-10: Error in function call; Call to function \"join\" failed: at least one list is "
       "required."},
      {R"(join(",", ["a", null]))",
       "(unknown) | f.hcl:1,1-23: Error in function call; Call to function \"join\" failed: element 1 of list 0 is "
       "null; cannot concatenate null values."},
      {R"(join(",", "a"))",
       "(unknown) | f.hcl:1,11-14: Invalid function argument; Invalid value for \"lists\" parameter: list of string "
       "required."},
      {R"(substr("hello world", 6, 5))", R"("world")"},
      {R"(substr("hello", -3, -1))", R"("llo")"},
      {R"(substr("e\u0301a", 0, 1))", "\"e\u0301\""},
      {R"(substr("abc", 5, 2))", R"("")"},
      {R"(substr("abc", 0.5, 2))",
       "(unknown) | f.hcl:1,1-22: Error in function call; Call to function \"substr\" failed: offset must be a whole "
       "number."},
      {R"(strlen("e\u0301👩‍💻"))", "2"},
  });
}

// A width includes the sign, and padding zeros go after it: %05d of -42 is -0042 and %08.3f of
// -3.14159 is -003.142. The tie -2.25 at one decimal place goes to the even digit, -2.2. %d takes
// a whole number beyond 64 bits without loss, as the case with 23 digits shows. %v prints a string
// bare and %#v prints it quoted, while a tuple comes out as JSON text.
TEST(StandardFunctionsTest, Format) {
  // Places in the messages count from 0: "%s" at 0 is the place of the percent sign, while the
  // unrecognized z is named by its own place, 1. Arguments must match the verbs in number, so one
  // too few and one too many both fail. A null is printed by %v but refused by %t.
  check({
      {R"(format("Hello, %s! %d%%", "Ana", 42))", R"("Hello, Ana! 42%")"},
      {R"(format("%5s|%-5s|%05d|%+d|%x|%X|%o|%b", "a", "b", -42, 7, 255, 255, 8, 5))",
       R"("    a|b    |-0042|+7|ff|FF|10|101")"},
      {R"(format("%.2f %e %.3s %q %t", 3.14159, 1500, "abcdef", "a\"b", true))",
       R"("3.14 1.500000e+03 abc \"a\\\"b\" true")"},
      {R"(format("%v %v %#v %v", "s", 1.5, "s", [1, {a = null}]))", R"("s 1.5 \"s\" [1,{\"a\":null}]")"},
      {R"(format("%d", 12345678901234567890123))", R"("12345678901234567890123")"},
      {R"(format("%g|%.1f|% .2e|%08.3f|%.0f", 0.0001, -2.25, 1234.5, -3.14159, 1e20))",
       R"("0.0001|-2.2| 1.23e+03|-003.142|100000000000000000000")"},
      {R"(format("%s"))",
       "(unknown) | f.hcl:1,1-13: Error in function call; Call to function \"format\" failed: not enough arguments for "
       "\"%s\" at 0: need index 0 but have 0 total."},
      {R"(format("%s", "a", "b"))",
       "(unknown) | f.hcl:1,1-23: Error in function call; Call to function \"format\" failed: too many arguments; only "
       "1 used by format string."},
      {R"(format("%z", 1))",
       "(unknown) | f.hcl:1,1-16: Error in function call; Call to function \"format\" failed: unrecognized format "
       "character \"z\" at offset 1."},
      {R"(format("%d", 1.5))",
       "(unknown) | f.hcl:1,1-18: Error in function call; Call to function \"format\" failed: unsupported value for "
       "\"%d\" at 0: a whole number is required."},
      {R"(format("%s", [1]))",
       "(unknown) | f.hcl:1,1-18: Error in function call; Call to function \"format\" failed: unsupported value for "
       "\"%s\" at 0: string required."},
      {R"(format("%t", nothing))",
       "(unknown) | f.hcl:1,1-22: Error in function call; Call to function \"format\" failed: unsupported value for "
       "\"%t\" at 0: null value cannot be formatted."},
      {R"(format("%v", nothing))", R"("null")"},
      {R"(format("%s", unknown))", "(unknown string)"},
      {R"(format("%5"))",
       "(unknown) | f.hcl:1,1-13: Error in function call; Call to function \"format\" failed: format string ends in "
       "the "
       "middle of the verb at offset 0."},
  });
}

// contains and distinct compare without conversion, so 1 and "1" differ, and distinct keeps the
// first of equal elements. sort takes a list of string, so 10 becomes "10", and capitals come
// before small letters: 10, C, a, b. keys and values both follow the sorted keys, so {b = 1, a =
// 2} gives the values 2, 1. In merge a later argument wins and a null one is skipped. flatten
// opens nested lists too, and an empty one leaves nothing.
TEST(StandardFunctionsTest, Collections) {
  // The limit of range is not part of the result, and without a step the direction follows from
  // the two ends: range(4, 1) gives 4, 3, 2. A step of zero or one that leads away from the limit
  // is an error. element wraps round: index 3 in a list of two is 3 mod 2 = 1, which is b, so an
  // empty list has to be refused. For lookup a null default still counts as given: it is returned,
  // whereas no default makes an absent key an error.
  check({
      {R"(length("héllo"))", "5"},
      {R"(length([1, 2, 3]))", "3"},
      {R"(length({a = 1}))", "1"},
      {"length(5)",
       "(unknown) | f.hcl:1,1-10: Error in function call; Call to function \"length\" failed: argument must be a "
       "string, a collection type, or a structural type."},
      {"length(unknown)", "(unknown number)"},
      {"length(nothing)",
       "(unknown) | f.hcl:1,8-15: Invalid function argument; Invalid value for \"value\" parameter: argument must not "
       "be null."},
      {R"(concat([1], ["a", [2]], []))", R"([1, "a", [2]])"},
      {R"(concat([1], "x"))",
       "(unknown) | f.hcl:1,1-17: Error in function call; Call to function \"concat\" failed: all arguments must be "
       "lists or tuples; got string."},
      {"concat()",
       "(unknown) | f.hcl:1,1-9: Error in function call; Call to function \"concat\" failed: at least one argument is "
       "required."},
      {R"(contains(["a", 1], 1))", "true"},
      {R"(contains(["a", 1], "1"))", "false"},
      {R"(contains([null], nothing))", "true"},
      {R"(contains("abc", "a"))",
       "(unknown) | f.hcl:1,1-21: Error in function call; Call to function \"contains\" failed: a list or tuple is "
       "required, got string."},
      {R"(keys({b = 1, a = 2}))", R"(["a", "b"])"},
      {R"(values({b = 1, a = 2}))", "[2, 1]"},
      {R"(keys([1]))",
       "(unknown) | f.hcl:1,1-10: Error in function call; Call to function \"keys\" failed: a map or object is "
       "required, got tuple."},
      {R"(lookup({a = 1}, "a"))", "1"},
      {R"(lookup({a = 1}, "b", "none"))", R"("none")"},
      {R"(lookup({a = 1}, "b", nothing))", "null"},
      {R"(lookup({a = 1}, "b"))",
       "(unknown) | f.hcl:1,1-21: Error in function call; Call to function \"lookup\" failed: the given object has no "
       "attribute \"b\"."},
      {R"(lookup({a = 1}, "b", 1, 2))",
       "(unknown) | f.hcl:1,1-27: Error in function call; Call to function \"lookup\" failed: at most one default "
       "value is allowed."},
      {R"(merge({a = 1, b = 2}, nothing, {b = 3}))", "{a = 1, b = 3}"},
      {R"(merge({a = 1}, [1]))",
       "(unknown) | f.hcl:1,1-20: Error in function call; Call to function \"merge\" failed: arguments must be maps or "
       "objects, got tuple."},
      {R"(distinct(["a", "b", "a", 1, "1", 1]))", R"(["a", "b", 1, "1"])"},
      {R"(flatten([1, [2, [3, []]], [[4]]]))", "[1, 2, 3, 4]"},
      {"range(3)", "[0, 1, 2]"},
      {"range(1, 4)", "[1, 2, 3]"},
      {"range(4, 1)", "[4, 3, 2]"},
      {"range(0, 1, 0.25)", "[0, 0.25, 0.5, 0.75]"},
      {"range(0)", "[]"},
      {"range()",
       "(unknown) | f.hcl:1,1-8: Error in function call; Call to function \"range\" failed: must have one, two, or "
       "three arguments."},
      {"range(1, 5, 0)",
       "(unknown) | f.hcl:1,1-15: Error in function call; Call to function \"range\" failed: step must not be zero."},
      {"range(1, 5, -1)",
       "(unknown) | f.hcl:1,1-16: Error in function call; Call to function \"range\" failed: step must be positive "
       "when start is less than limit."},
      {"range(2000)",
       "(unknown) | f.hcl:1,1-12: Error in function call; Call to function \"range\" failed: more than 1024 numbers "
       "would be generated."},
      {R"(range("x"))",
       "(unknown) | f.hcl:1,7-10: Invalid function argument; Invalid value for \"params\" parameter: a number is "
       "required."},
      {R"(element(["a", "b"], 3))", R"("b")"},
      {R"(element([], 0))",
       "(unknown) | f.hcl:1,1-15: Error in function call; Call to function \"element\" failed: cannot use element "
       "function with an empty list."},
      {R"(element(["a"], -1))",
       "(unknown) | f.hcl:1,1-19: Error in function call; Call to function \"element\" failed: cannot use element "
       "function with a negative index."},
      {R"(index(["a", "b"], "b"))", "1"},
      {R"(index(["a"], "z"))",
       "(unknown) | f.hcl:1,1-18: Error in function call; Call to function \"index\" failed: item not found."},
      {R"(sort(["b", "a", 10, "C"]))", R"(["10", "C", "a", "b"])"},
      {R"(sort(["a", nothing]))",
       "(unknown) | f.hcl:1,1-21: Error in function call; Call to function \"sort\" failed: given list element 1 is "
       "null; a null string cannot be sorted."},
      {R"(sort([[1]]))",
       "(unknown) | f.hcl:1,6-11: Invalid function argument; Invalid value for \"list\" parameter: element 0: string "
       "required."},
  });
}

// Cases on both sides of zero fix the direction of rounding: ceil takes 1.2 to 2 and -1.2 to -1,
// floor takes -1.2 to -2. The result of ceil(-0.5) must print as 0, not -0. Arguments are
// converted before the function sees them, so the string "4" can win in max, whereas true does not
// convert and is refused at its own range. min() has no argument to point at, so its error covers
// the whole call.
TEST(StandardFunctionsTest, Numbers) {
  // In base 62 capitals rank above small letters: Z is 61 and z is 35, so Zz is 61 * 62 + 35 =
  // 3817. The empty string is refused like a bad digit and not read as 0.
  check({
      {"min(3, 1.5, 2)", "1.5"},
      {"max(3, 1.5, \"4\")", "4"},
      {"min()",
       "(unknown) | f.hcl:1,1-6: Error in function call; Call to function \"min\" failed: must pass at least one "
       "number."},
      {"max(1, true)",
       "(unknown) | f.hcl:1,8-12: Invalid function argument; Invalid value for \"numbers\" parameter: number "
       "required."},
      {"abs(-2.5)", "2.5"},
      {"abs(3)", "3"},
      {"ceil(1.2)", "2"},
      {"ceil(-1.2)", "-1"},
      {"ceil(-0.5)", "0"},
      {"floor(-1.2)", "-2"},
      {"floor(1.9)", "1"},
      {"floor(5)", "5"},
      {"floor(unknown)", "(unknown number)"},
      {"floor(nothing)",
       "(unknown) | f.hcl:1,7-14: Invalid function argument; Invalid value for \"num\" parameter: argument must not be "
       "null."},
      {R"(parseint("ff", 16))", "255"},
      {R"(parseint("-101", 2))", "-5"},
      {R"(parseint("Zz", 62))", "3817"},
      {R"(parseint("12", 1))",
       "(unknown) | f.hcl:1,1-18: Error in function call; Call to function \"parseint\" failed: base must be a whole "
       "number between 2 and 62 inclusive."},
      {R"(parseint("12x", 10))",
       "(unknown) | f.hcl:1,1-20: Error in function call; Call to function \"parseint\" failed: cannot parse \"12x\" "
       "as a base 10 integer."},
      {R"(parseint("", 10))",
       "(unknown) | f.hcl:1,1-17: Error in function call; Call to function \"parseint\" failed: cannot parse \"\" as a "
       "base 10 integer."},
  });
}

// The parameters here accept null and other types alike, so tostring(nothing) returns null, and a
// value that cannot be converted is refused by the function itself, with a range over the whole
// call. Numbers are printed in plain form, so the string "1e3" becomes 1000.
TEST(StandardFunctionsTest, Conversions) {
  // tolist and tomap bring the elements to one type: a string beside a number makes both strings,
  // so 1 becomes "1", while a string beside a tuple has no common type and fails. An object does
  // not become a list, nor a tuple a map.
  check({
      {"tostring(12.5)", R"("12.5")"},
      {"tostring(true)", R"("true")"},
      {"tostring(nothing)", "null"},
      {"tostring([1])",
       "(unknown) | f.hcl:1,1-14: Error in function call; Call to function \"tostring\" failed: cannot convert tuple "
       "to string: string required."},
      {R"(tonumber("0x1"))",
       "(unknown) | f.hcl:1,1-16: Error in function call; Call to function \"tonumber\" failed: cannot convert string "
       "to number: a number is required."},
      {R"(tonumber("1e3"))", "1000"},
      {R"(tobool("true"))", "true"},
      {R"(tobool(1))",
       "(unknown) | f.hcl:1,1-10: Error in function call; Call to function \"tobool\" failed: cannot convert number to "
       "bool: bool required."},
      {"tostring(unknown)", "(unknown string)"},
      {R"(tolist(["a", 1]))", R"(["a", "1"])"},
      {R"(tolist(["a", [1]]))",
       "(unknown) | f.hcl:1,1-19: Error in function call; Call to function \"tolist\" failed: all list elements must "
       "have the same type."},
      {R"(tolist({a = 1}))",
       "(unknown) | f.hcl:1,1-16: Error in function call; Call to function \"tolist\" failed: cannot convert object to "
       "list."},
      {R"(tomap({a = 1, b = "x"}))", R"({a = "1", b = "x"})"},
      {R"(tomap([1]))",
       "(unknown) | f.hcl:1,1-11: Error in function call; Call to function \"tomap\" failed: cannot convert tuple to "
       "map."},
  });
}

TEST(StandardFunctionsTest, Encodings) {
  // JSON offsets count from 0 in the decoded text: in {"a" 1} the absent colon is noticed at 5,
  // after the space is skipped. For base64, héllo has six bytes in UTF-8, which fill eight
  // characters without padding, while the two bytes of ab need one equals sign. Padding is
  // required in full, so YQ= is refused although YQ== is a. The data /w== is the single byte 0xFF,
  // which is not valid UTF-8 and so cannot become a string.
  check({
      {R"(jsonencode({b = [1, true, null], a = "x\n\"y\""}))", R"("{\"a\":\"x\\n\\\"y\\\"\",\"b\":[1,true,null]}")"},
      {"jsonencode(nothing)", R"("null")"},
      {"jsonencode(unknown)", "(unknown string)"},
      {R"(jsondecode("{\"a\": [1, 2.5e1, \"\\u00e9\\ud83d\\ude00\"], \"b\": null}"))",
       "{a = [1, 25, \"é😀\"], b = null}"},
      {R"(jsondecode("[1,"))",
       "(unknown) | f.hcl:1,1-18: Error in function call; Call to function \"jsondecode\" failed: invalid JSON at "
       "offset 3: unexpected end of input."},
      {R"(jsondecode("1 2"))",
       "(unknown) | f.hcl:1,1-18: Error in function call; Call to function \"jsondecode\" failed: invalid JSON at "
       "offset 2: extra characters after the value."},
      {R"(jsondecode("{\"a\" 1}"))",
       "(unknown) | f.hcl:1,1-24: Error in function call; Call to function \"jsondecode\" failed: invalid JSON at "
       "offset 5: expected ':'."},
      {R"(base64encode("héllo"))", R"("aMOpbGxv")"},
      {R"(base64encode("ab"))", R"("YWI=")"},
      {R"(base64decode("aMOpbGxv"))", R"("héllo")"},
      {R"(base64decode("YQ=="))", R"("a")"},
      {R"(base64decode("YQ="))",
       "(unknown) | f.hcl:1,1-20: Error in function call; Call to function \"base64decode\" failed: failed to decode "
       "base64 data \"YQ=\"."},
      {R"(base64decode("/w=="))",
       "(unknown) | f.hcl:1,1-21: Error in function call; Call to function \"base64decode\" failed: the result of "
       "decoding the provided string is not valid UTF-8."},
      {"base64decode(nothing)",
       "(unknown) | f.hcl:1,14-21: Invalid function argument; Invalid value for \"str\" parameter: argument must not "
       "be null."},
  });
}

// Every function with a null and an unknown argument: null is refused at the
// argument unless the parameter takes it; an unknown argument makes the
// result unknown (of the result type when the function has one), uncalled.
TEST(StandardFunctionsTest, NullAndUnknownArguments) {
  // length has a fixed result type and prints (unknown number), while concat and element depend on
  // their arguments and print plain (unknown). An unknown nested inside an argument counts too, as
  // in jsonencode([unknown]). tonumber, tolist and tomap accept null and return it. The outer
  // parentheses of a raw literal are its delimiters, so the inner pair belongs to the expected
  // text.
  check({
      {R"(upper(nothing))",
       R"((unknown) | f.hcl:1,7-14: Invalid function argument; Invalid value for "str" parameter: argument must not be null.)"},
      {R"(lower(unknown))", R"((unknown string))"},
      {R"(trim(nothing, "a"))",
       R"((unknown) | f.hcl:1,6-13: Invalid function argument; Invalid value for "str" parameter: argument must not be null.)"},
      {R"(trim("a", unknown))", R"((unknown string))"},
      {R"(trimspace(nothing))",
       R"((unknown) | f.hcl:1,11-18: Invalid function argument; Invalid value for "str" parameter: argument must not be null.)"},
      {R"(replace("a", nothing, "b"))",
       R"((unknown) | f.hcl:1,14-21: Invalid function argument; Invalid value for "substr" parameter: argument must not be null.)"},
      {R"(replace("a", "b", unknown))", R"((unknown string))"},
      {R"(split(nothing, "a"))",
       R"((unknown) | f.hcl:1,7-14: Invalid function argument; Invalid value for "separator" parameter: argument must not be null.)"},
      {R"(split(",", unknown))", R"((unknown list of string))"},
      {R"(join(nothing, ["a"]))",
       R"((unknown) | f.hcl:1,6-13: Invalid function argument; Invalid value for "separator" parameter: argument must not be null.)"},
      {R"(join(",", unknown))", R"((unknown string))"},
      {R"(format(nothing))",
       R"((unknown) | f.hcl:1,8-15: Invalid function argument; Invalid value for "format" parameter: argument must not be null.)"},
      {R"(format(unknown, 1))", R"((unknown string))"},
      {R"(substr("abc", nothing, 1))",
       R"((unknown) | f.hcl:1,15-22: Invalid function argument; Invalid value for "offset" parameter: argument must not be null.)"},
      {R"(substr("abc", 0, unknown))", R"((unknown string))"},
      {R"(strlen(nothing))",
       R"((unknown) | f.hcl:1,8-15: Invalid function argument; Invalid value for "str" parameter: argument must not be null.)"},
      {R"(length(unknown))", R"((unknown number))"},
      {R"(concat([1], nothing))",
       R"((unknown) | f.hcl:1,13-20: Invalid function argument; Invalid value for "seqs" parameter: argument must not be null.)"},
      {R"(concat(unknown, [1]))", R"((unknown))"},
      {R"(contains(nothing, 1))",
       R"((unknown) | f.hcl:1,10-17: Invalid function argument; Invalid value for "list" parameter: argument must not be null.)"},
      {R"(contains([1], unknown))", R"((unknown bool))"},
      {R"(keys(nothing))",
       R"((unknown) | f.hcl:1,6-13: Invalid function argument; Invalid value for "inputMap" parameter: argument must not be null.)"},
      {R"(keys(unknown))", R"((unknown list of string))"},
      {R"(values(nothing))",
       R"((unknown) | f.hcl:1,8-15: Invalid function argument; Invalid value for "mapping" parameter: argument must not be null.)"},
      {R"(values(unknown))", R"((unknown))"},
      {R"(lookup(nothing, "a"))",
       R"((unknown) | f.hcl:1,8-15: Invalid function argument; Invalid value for "inputMap" parameter: argument must not be null.)"},
      {R"(lookup({a = 1}, unknown))", R"((unknown))"},
      {R"(merge(unknown, {a = 1}))", R"((unknown))"},
      {R"(distinct(nothing))",
       R"((unknown) | f.hcl:1,10-17: Invalid function argument; Invalid value for "list" parameter: argument must not be null.)"},
      {R"(distinct(unknown))", R"((unknown))"},
      {R"(flatten(nothing))",
       R"((unknown) | f.hcl:1,9-16: Invalid function argument; Invalid value for "list" parameter: argument must not be null.)"},
      {R"(flatten([unknown]))", R"((unknown))"},
      {R"(range(nothing))",
       R"((unknown) | f.hcl:1,7-14: Invalid function argument; Invalid value for "params" parameter: argument must not be null.)"},
      {R"(range(1, unknown))", R"((unknown list of number))"},
      {R"(element(nothing, 0))",
       R"((unknown) | f.hcl:1,9-16: Invalid function argument; Invalid value for "list" parameter: argument must not be null.)"},
      {R"(element([1], unknown))", R"((unknown))"},
      {R"(index(nothing, 1))",
       R"((unknown) | f.hcl:1,7-14: Invalid function argument; Invalid value for "list" parameter: argument must not be null.)"},
      {R"(index([1], unknown))", R"((unknown number))"},
      {R"(sort(nothing))",
       R"((unknown) | f.hcl:1,6-13: Invalid function argument; Invalid value for "list" parameter: argument must not be null.)"},
      {R"(sort(unknown))", R"((unknown list of string))"},
      {R"(min(1, nothing))",
       R"((unknown) | f.hcl:1,8-15: Invalid function argument; Invalid value for "numbers" parameter: argument must not be null.)"},
      {R"(max(unknown, 1))", R"((unknown number))"},
      {R"(abs(nothing))",
       R"((unknown) | f.hcl:1,5-12: Invalid function argument; Invalid value for "num" parameter: argument must not be null.)"},
      {R"(ceil(unknown))", R"((unknown number))"},
      {R"(parseint(nothing, 10))",
       R"((unknown) | f.hcl:1,10-17: Invalid function argument; Invalid value for "number" parameter: argument must not be null.)"},
      {R"(parseint("1", unknown))", R"((unknown number))"},
      {R"(tostring(unknown))", R"((unknown string))"},
      {R"(tonumber(nothing))", R"(null)"},
      {R"(tobool(unknown))", R"((unknown bool))"},
      {R"(tolist(nothing))", R"(null)"},
      {R"(tolist(unknown))", R"((unknown))"},
      {R"(tomap(nothing))", R"(null)"},
      {R"(tomap(unknown))", R"((unknown))"},
      {R"(jsonencode([unknown]))", R"((unknown string))"},
      {R"(jsondecode(nothing))",
       R"((unknown) | f.hcl:1,12-19: Invalid function argument; Invalid value for "str" parameter: argument must not be null.)"},
      {R"(jsondecode(unknown))", R"((unknown))"},
      {R"(base64encode(nothing))",
       R"((unknown) | f.hcl:1,14-21: Invalid function argument; Invalid value for "str" parameter: argument must not be null.)"},
      {R"(base64decode(unknown))", R"((unknown string))"},
  });
}

// Arguments of the wrong type: refused at the argument when the parameter's
// type does not take them, else by the function with what it needs.
TEST(StandardFunctionsTest, WrongTypes) {
  // The range tells which side refused: strlen({a = 1}) fails at 8-15, the argument, and values(1)
  // at 1-10, the whole call. The wording differs as well: [] for a number gives "number required",
  // since a tuple does not convert, while "x" gives "a number is required", since a string may
  // convert but this one does not parse. Two cases succeed through conversion: floor("1.5") is 1,
  // and jsondecode(1) reads the text 1 as JSON.
  check({
      {R"(lower({}))",
       R"((unknown) | f.hcl:1,7-9: Invalid function argument; Invalid value for "str" parameter: string required.)"},
      {R"(trim("a", []))",
       R"((unknown) | f.hcl:1,11-13: Invalid function argument; Invalid value for "cutset" parameter: string required.)"},
      {R"(trimspace([1]))",
       R"((unknown) | f.hcl:1,11-14: Invalid function argument; Invalid value for "str" parameter: string required.)"},
      {R"(replace("a", {}, "b"))",
       R"((unknown) | f.hcl:1,14-16: Invalid function argument; Invalid value for "substr" parameter: string required.)"},
      {R"(split(",", []))",
       R"((unknown) | f.hcl:1,12-14: Invalid function argument; Invalid value for "str" parameter: string required.)"},
      {R"(strlen({a = 1}))",
       R"((unknown) | f.hcl:1,8-15: Invalid function argument; Invalid value for "str" parameter: string required.)"},
      {R"(substr([], 0, 1))",
       R"((unknown) | f.hcl:1,8-10: Invalid function argument; Invalid value for "str" parameter: string required.)"},
      {R"(values(1))",
       R"((unknown) | f.hcl:1,1-10: Error in function call; Call to function "values" failed: a map or object is required, got number.)"},
      {R"(distinct(1))",
       R"((unknown) | f.hcl:1,1-12: Error in function call; Call to function "distinct" failed: a list or tuple is required, got number.)"},
      {R"(flatten("a"))",
       R"((unknown) | f.hcl:1,1-13: Error in function call; Call to function "flatten" failed: a list or tuple is required, got string.)"},
      {R"(element("a", 0))",
       R"((unknown) | f.hcl:1,1-16: Error in function call; Call to function "element" failed: a list or tuple is required, got string.)"},
      {R"(element([1], "x"))",
       R"((unknown) | f.hcl:1,14-17: Invalid function argument; Invalid value for "index" parameter: a number is required.)"},
      {R"(index(1, 1))",
       R"((unknown) | f.hcl:1,1-12: Error in function call; Call to function "index" failed: a list or tuple is required, got number.)"},
      {R"(lookup({a = 1}, []))",
       R"((unknown) | f.hcl:1,17-19: Invalid function argument; Invalid value for "key" parameter: string required.)"},
      {R"(abs("x"))",
       R"((unknown) | f.hcl:1,5-8: Invalid function argument; Invalid value for "num" parameter: a number is required.)"},
      {R"(ceil([]))",
       R"((unknown) | f.hcl:1,6-8: Invalid function argument; Invalid value for "num" parameter: number required.)"},
      {R"(floor("1.5"))", R"(1)"},
      {R"(parseint([], 10))",
       R"((unknown) | f.hcl:1,10-12: Invalid function argument; Invalid value for "number" parameter: string required.)"},
      {R"(parseint("1", "ten"))",
       R"((unknown) | f.hcl:1,15-20: Invalid function argument; Invalid value for "base" parameter: a number is required.)"},
      {R"(tobool("yes"))",
       R"((unknown) | f.hcl:1,1-14: Error in function call; Call to function "tobool" failed: cannot convert string to bool: a bool is required.)"},
      {R"(jsondecode(1))", R"(1)"},
      {R"(base64encode([]))",
       R"((unknown) | f.hcl:1,14-16: Invalid function argument; Invalid value for "str" parameter: string required.)"},
  });
}

// Deep JSON is refused, not a crash.
TEST(StandardFunctionsTest, DeepJsonIsRefused) {
  // Each array takes one bracket and reads its first element one level deeper, so after 501
  // brackets both the depth and the offset are 501, over the limit of 500. The refusal comes
  // before the reader can notice that the text ends early. The call has 12 characters up to the
  // brackets, 600 brackets and 2 more, 614 in all, hence the range 1-615.
  std::string deep(600, '[');
  EXPECT_EQ(
      evalText("jsondecode(\"" + deep + "\")"),
      "(unknown) | f.hcl:1,1-615: Error in function call; Call to function \"jsondecode\" failed: invalid JSON at "
      "offset 501: nested too deeply.");
}

TEST(StandardFunctionsTest, GroupsAndNames) {
  // Equal sizes mean that no name is in two groups; a shared one would be a single entry in the
  // merged set.
  EXPECT_EQ(standard().size(),
            strings().size() + collections().size() + numbers().size() + conversions().size() + encodings().size());
  // The names come in sorted order, each followed by a space, the last one too. A function added,
  // renamed or dropped in a group has to be changed in the list below as well.
  std::string names;
  for (const auto& [name, fn] : standard()) names += name + " ";
  EXPECT_EQ(names,
            "abs base64decode base64encode ceil concat contains distinct element flatten floor format index join "
            "jsondecode jsonencode keys length lookup lower max merge min parseint range replace sort split strlen "
            "substr tobool tolist tomap tonumber tostring trim trimspace upper values ");
  // Asserted, because the next line looks into the optional.
  ASSERT_TRUE(named("upper").has_value());
  EXPECT_EQ(named("upper")->params.front().name, "str");
  EXPECT_FALSE(named("nope").has_value());
}

}  // namespace
}  // namespace hcl::functions
