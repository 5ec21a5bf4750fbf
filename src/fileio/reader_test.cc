/*
 * Pins down the CSV dialect of Reader, the wording and positions of its faults, and the two ways
 * of printing a record. Most cases go through readAll, which drains a reader into one string, so a
 * single comparison covers fields, faults and how reading goes on after a fault. The cause() test
 * drives the reader itself, because it needs the other wording of the error.
 */
#include "fileio/reader.h"

#include <gtest/gtest.h>

namespace fileio {
namespace {

// Every record the reader yields, one per line: the fields quoted with their
// line breaks shown as \n, then the error text if the row came with one.
std::string readAll(std::string_view input, bool fixed) {
  Reader r(input, fixed);
  std::string out;
  while (auto row = r.next()) {
    // The marks keep apart what formatRecord would blur: [] is a record of no fields, [<>] a
    // record with one empty field.
    out += '[';
    for (size_t i = 0; i < row->record.size(); ++i) {
      if (i > 0) out += ',';
      out += '<';
      // A line feed within a field is spelled out, so each record stays on one line of the result.
      for (char c : row->record[i]) out += c == '\n' ? std::string("\\n") : std::string(1, c);
      out += '>';
    }
    out += ']';
    if (row->error) out += " " + row->error->text();
    out += '\n';
  }
  return out;
}

struct Case {
  const char* name;
  std::string input;
  std::string want;
};

TEST(Reader, DialectWithFixedFieldCount) {
  const Case cases[] = {
      {"crlf and lf line ends", "a,b\r\nc,d\n", "[<a>,<b>]\n[<c>,<d>]\n"},
      {"last line without break, carriage return at the end dropped", "a,b\nc,d\r", "[<a>,<b>]\n[<c>,<d>]\n"},
      {"carriage return inside a line stays", "a\rb\n", "[<a\rb>]\n"},
      {"empty input", "", ""},
      {"empty lines skipped", "\n\r\n\na\n\n", "[<a>]\n"},
      {"blank line gives one empty field", "  \n", "[<>]\n"},
      {"comment skipped, indented one is a record", "# x,y\n  # z\n", "[<# z>]\n"},
      {"leading white space dropped, trailing kept", "a, b ,\tc\t\n", "[<a>,<b >,<c\t>]\n"},
      {"unicode white space dropped",
       "\xC2\xA0"
       "a,\xE3\x80\x80"
       "b\n",
       "[<a>,<b>]\n"},
      {"trailing comma gives an empty field", "a,\nb, \n", "[<a>,<>]\n[<b>,<>]\n"},
      {"quoted fields", "\"a,b\", \"c\"\"d\"\n", "[<a,b>,<c\"d>]\n"},
      {"quoted field over lines, crlf read as lf", "\"two\r\nlines\",x\r\n", "[<two\\nlines>,<x>]\n"},
      {"quoted field closed at the end of input", "\"ab\"", "[<ab>]\n"},
      {"byte-order mark at the start dropped",
       "\xEF\xBB\xBF"
       "corp,b\n",
       "[<corp>,<b>]\n"},
      {"byte-order mark before a comment line", "\xEF\xBB\xBF#a,b\nc,d\n", "[<c>,<d>]\n"},
      {"byte-order mark later on is data",
       "a\n\xEF\xBB\xBF"
       "b\n",
       "[<a>]\n[<\xEF\xBB\xBF"
       "b>]\n"},
      {"columns count from after the byte-order mark",
       "\xEF\xBB\xBF"
       "x\"\n",
       "[] parse error on line 1, column 2: bare \" in non-quoted-field\n"},
      {"bare quote keeps earlier fields, reading goes on", "x,ab\"c\nd\n",
       "[<x>] parse error on line 1, column 5: bare \" in non-quoted-field\n[<d>]\n"},
      {"text after a closing quote", "\"ab\"x,y\nd\n",
       "[] parse error on line 1, column 4: extraneous or missing \" in quoted-field\n[<d>]\n"},
      {"input ends inside quotes", "a,\"bc\nd\n",
       "[<a>] record on line 1; parse error on line 2, column 3: extraneous or missing \" in quoted-field\n"},
      {"input ends right after an opening quote", "\"",
       "[] parse error on line 1, column 2: extraneous or missing \" in quoted-field\n"},
      {"fault on a later line of the record", "\"a\nb\",c\"d\ne\n",
       "[<a\\nb>] record on line 1; parse error on line 2, column 5: bare \" in non-quoted-field\n[<e>]\n"},
      {"lines counted over comments and empty lines", "#c\n\nx\"\n",
       "[] parse error on line 3, column 2: bare \" in non-quoted-field\n"},
      {"wrong number of fields", "a,b\nc\nd,e,f\ng,h\n",
       "[<a>,<b>]\n[<c>] record on line 2: wrong number of fields\n"
       "[<d>,<e>,<f>] record on line 3: wrong number of fields\n[<g>,<h>]\n"},
      {"a faulty first record sets the count", "a,b\"c\nd\ne,f\n",
       "[<a>] parse error on line 1, column 4: bare \" in non-quoted-field\n[<d>]\n"
       "[<e>,<f>] record on line 3: wrong number of fields\n"},
      {"a first record of no fields leaves the count", "\"x\"y\na,b\nc\n",
       "[] parse error on line 1, column 3: extraneous or missing \" in quoted-field\n[<a>,<b>]\n"
       "[<c>] record on line 3: wrong number of fields\n"},
      {"count error numbers the record's first line", "a,b\n\"c\nd\"\n",
       "[<a>,<b>]\n[<c\\nd>] record on line 2: wrong number of fields\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(readAll(c.input, true), c.want) << c.name;
}

// Without a fixed count the field-count fault cannot occur, but quote faults are reported just the
// same.
TEST(Reader, FreeFieldCount) {
  const Case cases[] = {
      {"rows of any length", "a\nb,c\nd,e,f\n", "[<a>]\n[<b>,<c>]\n[<d>,<e>,<f>]\n"},
      {"faults still reported", "a\nb,c\"\n",
       "[<a>]\n[<b>] parse error on line 2, column 4: bare \" in non-quoted-field\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(readAll(c.input, false), c.want) << c.name;
}

// What a user is told to mend: an unclosed quote by where it opens, every
// other fault as its text.
TEST(Reader, CauseNamesWhereAnUnclosedQuoteOpens) {
  // CORP, takes five bytes and SalesAG, eight, so the quote of the third field stands at column
  // 14. The later rows are swallowed by the open field, which is why text() would point to the end
  // of the input instead.
  const Case cases[] = {
      {"opened in the third field, rows after it swallowed", "CORP,SalesAG,\"Sales\nLAB,TestAG,Test\n",
       "the quoted field opened on line 1, column 14 is never closed"},
      {"opened after blanks on a later line", "a,b\n\n  \"x,\ny\n",
       "the quoted field opened on line 3, column 3 is never closed"},
      {"columns count from after the byte-order mark", "\xEF\xBB\xBF\"x",
       "the quoted field opened on line 1, column 1 is never closed"},
      {"an opening quote alone at the end", "a,\"", "the quoted field opened on line 1, column 3 is never closed"},
      {"a bare quote keeps its text", "x,ab\"c\n", "parse error on line 1, column 5: bare \" in non-quoted-field"},
      {"text after a closing quote keeps its text", "\"ab\"x\n",
       "parse error on line 1, column 4: extraneous or missing \" in quoted-field"},
  };
  for (const auto& c : cases) {
    Reader r(c.input, false);
    // Stays if no row has a fault, so a fault that goes unnoticed fails the comparison with a
    // readable text.
    std::string got = "(no fault)";
    while (auto row = r.next()) {
      if (row->error) got = row->error->cause();
    }
    EXPECT_EQ(got, c.want) << c.name;
  }
}

TEST(Reader, FormatRecord) {
  EXPECT_EQ(formatRecord({}), "[]");
  // The empty last field still gets its separating blank. Blanks inside "b c" look like
  // separators, so this form is for reading and cannot be split back into fields.
  EXPECT_EQ(formatRecord({"a", "b c", ""}), "[a b c ]");
  // In error lines long fields and long records are cut.
  const std::string longField(100, 'x');
  EXPECT_EQ(shownRecord({"a", "b c", ""}), "[a b c ]");
  // The first 40 characters are kept, and the marker gives the full length.
  EXPECT_EQ(shownRecord({"a", longField}), "[a " + std::string(40, 'x') + "\xE2\x80\xA6 (100 characters)]");
  // Eight of the ten fields are shown, and the number in brackets counts them all.
  EXPECT_EQ(shownRecord(Record(10, "f")), "[f f f f f f f f \xE2\x80\xA6 (10 fields)]");
}

}  // namespace
}  // namespace fileio
