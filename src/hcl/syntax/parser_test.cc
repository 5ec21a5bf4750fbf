/*
 * Runs small configuration sources through parseConfig and compares the outcome with exact text.
 * Sources that must parse are compared as a dump of their body, faulty ones by the words and
 * ranges of their diagnostics, and one test checks the spans stored in the tree. configDiags gives
 * the short report and allDiags the full list; both append range mismatches, so a wrongly placed
 * diagnostic fails a row even if its words are right. The tests are tables walked by a loop, so a
 * new case is normally a new row.
 */
#include "hcl/syntax/parser.h"

#include <gtest/gtest.h>

#include "hcl/testing/range_check.h"
#include "hcl/syntax/dump.h"

namespace hcl::syntax {
namespace {

// Plain C strings, so an input with a zero byte would be cut short there; tables that need one use
// std::string.
struct Case {
  // Also printed when a check fails, since the rows of a table share one line of test code.
  const char* input;
  // A dump of the body or a diagnostic report, depending on the test.
  const char* want;
};

// The report, then any diagnostic whose range a fresh source would place
// elsewhere.
std::string configDiags(const std::string& input) {
  // The report spells out the first diagnostic and only counts the others, as in "and 1 other
  // diagnostic(s)". An empty list reads "no diagnostics".
  Diagnostics diags = parseConfig(input, "f.hcl").diags;
  // Rows contain no mismatch text, so one comes out equal only if rangeMismatches adds nothing.
  return diags.text() + test::rangeMismatches(diags, input);
}

// The dump is a normal form, not the source again: comments, a byte order mark and CRLF leave no
// trace, labels come out quoted, and a string value shows as tmpl["x"]. Attributes are written
// before nested blocks, so y = 2 moves ahead of inner in the row for outer.
TEST(ParseConfig, BodyShapes) {
  const Case cases[] = {
      {"", ""},
      {"# only a comment\n// another\n/* and a\nblock one */\n", ""},
      {"a = 1\nb = true\nc = null\n", "a = 1\nb = true\nc = null\n"},
      {"\xEF\xBB\xBF"
       "a = 1\n",
       "a = 1\n"},
      {"a = 1 # trailing\r\nb = 2 // too\n", "a = 1\nb = 2\n"},
      {"a\t= /* inline */ 1\n", "a = 1\n"},
      {"server \"SQL01\\\\PROD\" {\n  server = \"x\"\n}\n", "server \"SQL01\\\\PROD\" {\n  server = tmpl[\"x\"]\n}\n"},
      {"a b \"c\" {}\n", "a \"b\" \"c\" {\n}\n"},
      {"a { b = 1 }\n", "a {\n  b = 1\n}\n"},
      {"outer {\n  inner {\n    x = 1\n  }\n  y = 2\n}\n", "outer {\n  y = 2\n  inner {\n    x = 1\n  }\n}\n"},
      {"a = 1", "a = 1\n"},
      {"ünïcode-name_2 = 1\n", "ünïcode-name_2 = 1\n"},
  };
  for (const auto& c : cases) {
    Parsed p = parseConfig(c.input, "f.hcl");
    EXPECT_EQ(dump(p.file->body), c.want) << c.input;
    // Checked as well as the dump, because the parser can report a mistake and still return a
    // body.
    EXPECT_TRUE(p.diags.empty()) << c.input << "\n" << p.diags.text();
  }
}

TEST(ParseConfig, StructureDiagnostics) {
  // Ranges read line,column-column with the end exclusive, and name the end line only if it
  // differs. In the row where the brace follows on a new line, the header takes columns 1 to 5, so
  // the newline token runs from 1,6 to 2,1. The end of the file has no width: after the four
  // characters of "a = " it is 1,5-5.
  const Case cases[] = {
      {"a = 1\nb = 2\na = 3\n",
       "f.hcl:3,1-2: Attribute redefined; The argument \"a\" was already set at f.hcl:1,1-2. Each argument may be set "
       "only once."},
      {"x {\n  a = 1\n  a = 2\n}\n",
       "f.hcl:3,3-4: Attribute redefined; The argument \"a\" was already set at f.hcl:2,3-4. Each argument may be set "
       "only once."},
      {"server \"a\" {\n  x = 1\n",
       "f.hcl:1,12-13: Unclosed configuration block; There is no closing brace for this block before the end of the "
       "file. This may be caused by incorrect brace nesting elsewhere in this file."},
      {"a = 1 b\n", "f.hcl:1,7-8: Missing newline after argument; An argument definition must end with a newline."},
      {"a = 1, b = 2\n",
       "f.hcl:1,6-7: Unexpected comma after argument; Argument definitions must be separated by newlines, not commas. "
       "An argument definition must end with a newline."},
      {"= 1\n",
       "f.hcl:1,1-2: Argument or block definition required; An argument or block definition is required here."},
      {"}\n", "f.hcl:1,1-2: Argument or block definition required; An argument or block definition is required here."},
      {"foo\n",
       "f.hcl:1,1-4: Argument or block definition required; An argument or block definition is required here. To set "
       "an argument, use the equals sign \"=\" to introduce the argument value."},
      {"\"a\" = 1\n", "f.hcl:1,1-2: Invalid argument name; Argument names must not be quoted."},
      {"a \"b\" = 1\n",
       "f.hcl:1,7-8: Invalid block definition; The equals sign \"=\" indicates an argument definition, and must not "
       "be used when defining a block."},
      {"a \"b\"\n{\n}\n",
       "f.hcl:1,6-2,1: Invalid block definition; A block definition must have block content delimited by \"{\" and "
       "\"}\", starting on the same line as the block header."},
      {"a \"b\" 1 {}\n",
       "f.hcl:1,7-8: Invalid block definition; Either a quoted string block label or an opening brace (\"{\") is "
       "expected here."},
      {"a { b = 1, c = 2 }\n",
       "f.hcl:1,10-11: Invalid single-argument block definition; Single-line block syntax can include only one "
       "argument definition. To define multiple arguments, use the multi-line block syntax with one argument "
       "definition per line."},
      {"a { b = 1\n}\n",
       "f.hcl:1,10-2,1: Invalid single-argument block definition; An argument definition on the same line as its "
       "containing block creates a single-line block definition, which must also be closed on the same line. Place "
       "the block's closing brace immediately after the argument definition."},
      {"a { b = 1 2 }\n",
       "f.hcl:1,11-12: Invalid single-argument block definition; A single-line block definition must end with a "
       "closing brace immediately after its single argument definition."},
      {"a { b {} }\n",
       "f.hcl:1,5-8: Argument definition required; A single-line block definition can contain only a single "
       "argument. If you meant to define argument \"b\", use an equals sign to assign it a value. To define a nested "
       "block, place it on a line of its own within its parent block."},
      {"a {} b = 1\n",
       "f.hcl:1,6-7: Missing newline after block definition; A block definition must end with a newline."},
      {"a \"x${y}\" {}\n",
       "f.hcl:1,5-7: Invalid string literal; Template sequences are not allowed in this string. To include a literal "
       "\"$\", double it (as \"$$\") to escape it."},
      {"a \"x%{y}\" {}\n",
       "f.hcl:1,5-7: Invalid string literal; Template sequences are not allowed in this string. To include a literal "
       "\"%\", double it (as \"%%\") to escape it."},
      {"a \"x",
       "f.hcl:1,5-5: Unterminated string literal; Unable to find the closing quote mark before the end of the file., "
       "and 1 other diagnostic(s)"},
      {"a = ", "f.hcl:1,5-5: Missing expression; Expected the start of an expression, but found the end of the file."},
      {"a = \n",
       "f.hcl:1,5-2,1: Invalid expression; Expected the start of an expression, but found an invalid expression "
       "token."},
  };
  // EXPECT_EQ lets the loop go on after a failure, so one run shows all the rows that differ.
  for (const auto& c : cases) EXPECT_EQ(configDiags(c.input), c.want) << c.input;
}

// What the scanner refuses, in the words of the check for each character.
TEST(ParseConfig, CharacterDiagnostics) {
  // Many rows count one more diagnostic, because the parser also stumbles over the token the
  // scanner refused. Columns are characters, not bytes: in the last row the quotes and the three
  // letters take columns 5 to 9 and a space takes 10, so the refused character is at 11. A
  // carriage return is refused only when no newline follows it, as BodyShapes accepts CRLF. Bytes
  // that are not UTF-8 pass inside a comment.
  const Case cases[] = {
      {"a = 1;\n",
       "f.hcl:1,6-7: Invalid character; The \";\" character is not valid. Use newlines to separate arguments and "
       "blocks, and commas to separate items in collection values., and 1 other diagnostic(s)"},
      {"a = 'x'\n",
       "f.hcl:1,5-6: Invalid character; Single quotes are not valid. Use double quotes (\") to enclose strings., and "
       "1 other diagnostic(s)"},
      {"a = `x`\n",
       "f.hcl:1,5-6: Invalid character; The \"`\" character is not valid. To create a multi-line string, use the "
       "\"heredoc\" syntax, like \"<<EOT\"., and 1 other diagnostic(s)"},
      {"a = \xE2\x80\x9Cx\xE2\x80\x9D\n",
       "f.hcl:1,5-6: Invalid character; \"Curly quotes\" are not valid here. These can sometimes be inadvertently "
       "introduced when sharing code via documents or discussion forums. It might help to replace the character with "
       "a \"straight quote\"., and 2 other diagnostic(s)"},
      {"a = 1 @\n",
       "f.hcl:1,7-8: Invalid character; This character is not used within the language., and 1 other diagnostic(s)"},
      {"a = 1\rb = 2\n",
       "f.hcl:1,6-7: Invalid character; This character is not used within the language., and 1 other diagnostic(s)"},
      // The byte also ends the string, which is skipped up to its quote.
      {"a = \"x\xFFy\"\n",
       "f.hcl:1,7-8: Invalid character encoding; All input files must be UTF-8 encoded. Ensure that UTF-8 encoding is "
       "selected in your editor., and 1 other diagnostic(s)"},
      {"# comment \xFF\xFE is fine\na = 1\n", "no diagnostics"},
      {"a = \"x\nb = 2\"\n",
       "f.hcl:1,7-2,1: Invalid multi-line string; Quoted strings may not be split over multiple lines. To produce a "
       "multi-line string, either use the \\n escape to represent a newline character or use the \"heredoc\" "
       "multi-line template syntax., and 1 other diagnostic(s)"},
      {"a = \"x", "f.hcl:1,7-7: Unterminated template string; No closing marker was found for the string."},
      {"a = <<EOT\nhello\n", "f.hcl:3,1-1: Unterminated template string; No closing marker was found for the string."},
      {"a = b & c\n",
       "f.hcl:1,7-8: Unsupported operator; Bitwise operators are not supported. Did you mean boolean AND (\"&&\")?, "
       "and 1 other diagnostic(s)"},
      {"a = b | c\n",
       "f.hcl:1,7-8: Unsupported operator; Bitwise operators are not supported. Did you mean boolean OR (\"||\")?, "
       "and 1 other diagnostic(s)"},
      {"a = ~b\n",
       "f.hcl:1,5-6: Unsupported operator; Bitwise operators are not supported. Did you mean boolean NOT (\"!\")?, "
       "and 1 other diagnostic(s)"},
      {"a = b ** 2\n",
       "f.hcl:1,7-9: Unsupported operator; \"**\" is not a supported operator. Exponentiation is not supported as an "
       "operator., and 1 other diagnostic(s)"},
      {"a = 1\nb = \"\xC3\xA9t\xC3\xA9\" \xC2\xA0\n",
       "f.hcl:2,11-12: Invalid character; This character is not used within the language., and 1 other "
       "diagnostic(s)"},
  };
  for (const auto& c : cases) EXPECT_EQ(configDiags(c.input), c.want) << c.input;
}

// Every diagnostic, one per line, then any whose range a fresh source would
// place elsewhere.
std::string allDiags(const std::string& input) {
  // Meant for tests where the number and order of the reports matter, which the short form of
  // configDiags would hide.
  Diagnostics diags = parseConfig(input, "f.hcl").diags;
  std::string out;
  // The line break after each entry is why the message constants below end in one.
  for (const auto& d : diags) out += d.text() + "\n";
  return out + test::rangeMismatches(diags, input);
}

// These constants leave out the position, so a row puts its own range in front and chains them in
// the order of the reports.
const std::string kBacktick =
    "Invalid character; The \"`\" character is not valid. To create a multi-line string, use the \"heredoc\" "
    "syntax, like \"<<EOT\".\n";
const std::string kApostrophe =
    "Invalid character; Single quotes are not valid. Use double quotes (\") to enclose strings.\n";
const std::string kBadUtf8 =
    "Invalid character encoding; All input files must be UTF-8 encoded. Ensure that UTF-8 encoding is selected in "
    "your editor.\n";
const std::string kInvalidChar = "Invalid character; This character is not used within the language.\n";
// Comes from the parser and often follows a scanner report at the same range, as the refused
// character stands where an expression should start.
const std::string kInvalidExpr =
    "Invalid expression; Expected the start of an expression, but found an invalid expression token.\n";
// Shared by quoted strings and heredocs, whose missing end is reported in the same words.
const std::string kUnterminated = "Unterminated template string; No closing marker was found for the string.\n";

// After a mistake the reader skips what the mistake spoils and reports each
// mistake once: a pair of backticks or single quotes is one mistake (only
// the first and third of a run are told of), bytes that are not UTF-8 are
// reported at the first one, and a string left open at the end of the file
// leaves its block open without a second report.
TEST(ParseConfig, OneReportPerMistake) {
  struct Row {
    // A std::string, because one input holds zero bytes. That row passes its length of 6, without
    // which the text would end at the first zero.
    std::string input;
    std::string want;
  };
  // Reports are listed in the order they were made, not by position: the scanner's come before the
  // parser's, so in the row with two backtick pairs 1,11-12 stands ahead of 1,5-6. An unclosed
  // string is placed at the end of the file, with no width. In the heredoc row the closing brace
  // is swallowed as text, so the end is at 5,1.
  const Row rows[] = {
      {"server \"a\" {\n  alias = `x`\n}\n", "f.hcl:2,11-12: " + kBacktick + "f.hcl:2,11-12: " + kInvalidExpr},
      {"server \"a\" {\n  alias = 'x'\n}\n", "f.hcl:2,11-12: " + kApostrophe + "f.hcl:2,11-12: " + kInvalidExpr},
      // Reading goes on in recovery after the first mistake: "b" reports no
      // second invalid expression.
      {"a = `x` + `y`\nb = `z`\n",
       "f.hcl:1,5-6: " + kBacktick + "f.hcl:1,11-12: " + kBacktick + "f.hcl:1,5-6: " + kInvalidExpr},
      // A string holding bytes that are not UTF-8 ends there (reported
      // once); the file says so once.
      {"server \"a\" {\n  alias = \"\xFF\xFE\"\n  x = \"\xC3\"\n}\n",
       "f.hcl:2,12-13: " + kBadUtf8 + "f.hcl:2,12-13: " + kUnterminated},
      {std::string("\xFF\xFEs\0=\0", 6),
       "f.hcl:1,1-2: " + kBadUtf8 + "f.hcl:1,4-5: " + kInvalidChar + "f.hcl:1,6-7: " + kInvalidChar +
           "f.hcl:1,1-2: Argument or block definition required; An argument or block definition is required here.\n"},
      {"server \"a\" {\n  alias = <<EOT\nx\n}\n", "f.hcl:5,1-1: " + kUnterminated},
      {"server \"a\" {\n  alias = \"x", "f.hcl:2,13-13: " + kUnterminated},
      {"server \"a\" {\n  alias = \"${x}", "f.hcl:2,16-16: " + kUnterminated},
      // A missing bracket is reported where the search for it ended.
      {"server \"a\" {\n  server = [\"a\"][0\n}\n",
       "f.hcl:4,1-1: Missing close bracket on index; The index operator must end with a closing bracket (\"]\").\n"},
      {"server \"a\" {\n  tags = [1][*\n}\n",
       "f.hcl:4,1-1: Missing close bracket on splat index; The star for a full splat operator must be immediately "
       "followed by a closing bracket (\"]\").\n"},
      {"a = x[1 2]\nb = 1\n",
       "f.hcl:1,10-11: Missing close bracket on index; The index operator must end with a closing bracket (\"]\").\n"},
  };
  // Compares the full list, so an extra report fails a row just as a missing one does.
  for (const auto& r : rows) EXPECT_EQ(allDiags(r.input), r.want) << r.input;
}

// Columns count grapheme clusters, whatever came before on the line and
// whichever diagnostic was placed first.
TEST(ParseConfig, RangesAfterWideCharacters) {
  // Used by this test only, so it is kept out of the shared constants.
  const std::string kNoNewline = "Missing newline after argument; An argument definition must end with a newline.\n";
  // A combining mark adds no column: the one after "@" is refused on its own, with the empty range
  // 1,6-6. The joined emoji takes one column, so the "@" after the string is at 9. Three regional
  // indicators make a pair and a single, two columns, which moves it to 10. A tab counts as one
  // column, and so does each byte that is not UTF-8.
  const struct {
    std::string input;
    std::string want;
  } cases[] = {
      {"a = @\u0301 @\n", "f.hcl:1,5-6: " + kInvalidChar + "f.hcl:1,6-6: " + kInvalidChar +
                              "f.hcl:1,7-8: " + kInvalidChar + "f.hcl:1,5-6: " + kInvalidExpr},
      {"a = \"\U0001F469\u200D\U0001F4BB\" @\n", "f.hcl:1,9-10: " + kInvalidChar + "f.hcl:1,9-10: " + kNoNewline},
      {"a = \"\U0001F1E9\U0001F1EA\U0001F1EB\" @\n", "f.hcl:1,10-11: " + kInvalidChar + "f.hcl:1,10-11: " + kNoNewline},
      {"a = \"e\u0301\" @ @\n",
       "f.hcl:1,9-10: " + kInvalidChar + "f.hcl:1,11-12: " + kInvalidChar + "f.hcl:1,9-10: " + kNoNewline},
      {"a = 1\r\nb = 2 @\r\n", "f.hcl:2,7-8: " + kInvalidChar + "f.hcl:2,7-8: " + kNoNewline},
      {"\ta =\t@\n", "f.hcl:1,6-7: " + kInvalidChar + "f.hcl:1,6-7: " + kInvalidExpr},
      {"a = \"\xFF\xC3\" @\n",
       "f.hcl:1,6-7: " + kBadUtf8 + "f.hcl:1,10-11: " + kInvalidChar + "f.hcl:1,6-7: " + kUnterminated},
  };
  // rangeMismatches matters most here, since a column carried over wrongly from an earlier
  // diagnostic on the line would show up in it.
  for (const auto& c : cases) EXPECT_EQ(allDiags(c.input), c.want) << c.input;
}

// Pins the spans that the tree keeps, with ends exclusive as in the diagnostics.
TEST(ParseConfig, SpansOfBlocksAndAttributes) {
  Parsed p = parseConfig("server \"a\" x {\n  n = 1 + 2\n}\n", "f.hcl");
  // ASSERT, not EXPECT, here and on the block count: the lines below index into the tree and must
  // not run if the block is missing.
  ASSERT_TRUE(p.diags.empty()) << p.diags.text();
  ASSERT_EQ(p.file->body.blocks.size(), 1u);
  // b and s refer to things reached through p.file, so p has to live until the last check.
  const Block& b = *p.file->body.blocks[0];
  const Source& s = *p.file->source;
  EXPECT_EQ(s.range(b.typeSpan).text(), "f.hcl:1,1-7");
  // A quoted label's span includes its quotes, so "a" covers three columns; the bare label x
  // covers one.
  EXPECT_EQ(s.range(b.labelSpans[0]).text(), "f.hcl:1,8-11");
  EXPECT_EQ(s.range(b.labelSpans[1]).text(), "f.hcl:1,12-13");
  // Runs from the type name to the end of the last label and leaves out the opening brace.
  EXPECT_EQ(s.range(b.defSpan()).text(), "f.hcl:1,1-13");
  EXPECT_EQ(s.range(b.openBraceSpan).text(), "f.hcl:1,14-15");
  EXPECT_EQ(s.range(b.closeBraceSpan).text(), "f.hcl:3,1-2");
  // The body's span includes both braces, from 14 on the first line to just after the closing one
  // on the third.
  EXPECT_EQ(s.range(b.body.span).text(), "f.hcl:1,14-3,2");
  const Attribute& a = *b.body.attributes[0];
  EXPECT_EQ(s.range(a.nameSpan).text(), "f.hcl:2,3-4");
  EXPECT_EQ(s.range(a.equalsSpan).text(), "f.hcl:2,5-6");
  // From the name to the end of the value: with two spaces of indent, n is at column 3 and the
  // final 2 at column 11, so the end is 12.
  EXPECT_EQ(s.range(a.span).text(), "f.hcl:2,3-12");
  EXPECT_EQ(s.range(p.file->body.span).text(), "f.hcl:1,1-4,1");
}

}  // namespace
}  // namespace hcl::syntax
