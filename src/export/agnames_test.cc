/*
 * Checks the text AGNamesFile builds and the message given for each kind of refusal. Tests of
 * plain rows go through exportAGNames by way of outcome, which folds text and error into one
 * string. Those for quote faults and the size limit drive add and finish directly, as
 * exportAGNames takes neither a fault nor a limit. Results are compared in memory, without a file
 * system.
 */
#include "export/agnames.h"

#include <gtest/gtest.h>

#include "export/readback.h"

namespace hclexport {
namespace {

// Appears in messages only; no file of this name is opened or written.
const std::string kPath = "/x/servers/ag_names.hcl";

// The file's text, or "error: " and the error's text.
std::string outcome(const std::vector<Record>& rows) {
  auto text = exportAGNames(kPath, rows);
  return text ? *text : "error: " + text.error().text();
}

TEST(ExportAGNames, WritesOrRefuses) {
  struct Case {
    const char* name;
    std::vector<Record> rows;
    std::string want;
  };
  // The wanted text holds what the format stores, not the input: "${" and "%{" gain a second "$"
  // or "%", while "$5" stays since no brace follows. "Cafe" with a combining accent comes out
  // composed and still passes the readback, because the values compared against went through
  // normalText too. With no rows, checkPart has nothing to compare and finish returns the empty
  // text.
  const Case cases[] = {
      {"no rows give an empty file", {}, ""},
      {"two groups, one display name with a template sequence",
       {{"CORP", "SalesAG", "Sales (primary)"}, {"LAB", "TestAG", "Cost ${center}"}},
       "ag_name {\n"
       "  domain       = \"CORP\"\n"
       "  name         = \"SalesAG\"\n"
       "  display_name = \"Sales (primary)\"\n"
       "}\n"
       "\n"
       "ag_name {\n"
       "  domain       = \"LAB\"\n"
       "  name         = \"TestAG\"\n"
       "  display_name = \"Cost $${center}\"\n"
       "}\n"
       "\n"},
      {"fields after the third are ignored; backslashes, templates and composed text read back",
       {{"D\\x", "50%{x}", "Cafe\xCC\x81 $5 ${y}", "extra", "more"}},
       "ag_name {\n"
       "  domain       = \"D\\\\x\"\n"
       "  name         = \"50%%{x}\"\n"
       "  display_name = \"Caf\xC3\xA9 $5 $${y}\"\n"
       "}\n"
       "\n"},
      {"a short row is named and nothing is written",
       {{"CORP", "A", "a"}, {"LAB", "TestAG"}},
       "error: ag_names.csv row 2 has 2 field(s), 3 are needed: [LAB TestAG]"},
      {"a double quote would break the linter's parse",
       {{"CORP", "A", "a"}, {"CORP", "B", "say \"hi\""}},
       "error: readback: /x/servers/ag_names.hcl: row 2: display_name: \"say \\\"hi\\\"\" would not read back "
       "unchanged: it holds a double quote at character 5, which the configuration format cannot hold; remove or "
       "replace it"},
      {"a line feed would come back as a backslash and n",
       {{"CORP", "two\nlines", "x"}},
       "error: readback: /x/servers/ag_names.hcl: row 1: name: \"two\\nlines\" would not read back unchanged: it "
       "holds a line break at character 4, which the configuration format cannot hold; remove or replace it"},
      {"a no-break space would come back as its escape",
       {{"no\xC2\xA0"
         "break",
         "n", "d"}},
       "error: readback: /x/servers/ag_names.hcl: row 1: domain: \"no\\u00a0break\" would not read back "
       "unchanged: it holds an invisible character U+00A0 at character 3, which the configuration format cannot "
       "hold; remove or replace it"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(c.rows), c.want) << c.name;
}

const std::string kCannot = ", which the configuration format cannot hold; remove or replace it";

// Refusals name the character to blame and its place, and show no more of
// a value than a few dozen characters.
TEST(ExportAGNames, RefusalsSayWhyBriefly) {
  // One field of 1 MiB is already larger than a 256 KiB part, so add checks it at once instead of
  // leaving it to finish. The added quote is character 1048577, far behind the 40 characters
  // shown, and the message still gives its place.
  const std::string huge(1 << 20, 'v');
  struct Case {
    const char* name;
    std::vector<Record> rows;
    std::string want;
  };
  const Case cases[] = {
      {"a control character",
       {{"a\x01"
         "b",
         "n", "d"}},
       "error: readback: /x/servers/ag_names.hcl: row 1: domain: \"a\\u0001b\" would not read back unchanged: it "
       "holds a control character U+0001 at character 2" +
           kCannot},
      {"a format character counted in characters, not bytes",
       {{"d", "n", "\xC3\xA9t\xC3\xA9\xE2\x80\x8B"}},
       "error: readback: /x/servers/ag_names.hcl: row 1: display_name: \"\xC3\xA9t\xC3\xA9\\u200b\" would not read "
       "back unchanged: it holds an invisible character U+200B at character 4" +
           kCannot},
      {"a huge value is cut in the message",
       {{"d", huge + "\"", "x"}},
       "error: readback: /x/servers/ag_names.hcl: row 1: name: \"" + std::string(40, 'v') +
           "\"\xE2\x80\xA6 (1048577 characters) would not read back unchanged: it holds a double quote at character "
           "1048577" +
           kCannot},
      {"a short row with a huge field",
       {{"d", huge}},
       "error: ag_names.csv row 1 has 2 field(s), 3 are needed: [d " + std::string(40, 'v') +
           "\xE2\x80\xA6 (1048576 characters)]"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(c.rows), c.want) << c.name;
}

// The text is read back in parts: a fault far into the file is found and
// numbered by its row in the whole file, and a good file comes out whole.
TEST(ExportAGNames, LargeFilesAreCheckedInParts) {
  // The rows take 86 to 98 bytes each, about 1.9 MB in all, so add checks seven parts as they fill
  // and finish checks the eighth.
  std::vector<Record> rows;
  std::string want;
  for (int i = 0; i < 20000; ++i) {
    const std::string n = std::to_string(i);
    rows.push_back({"D" + n, "N" + n, "Display " + n});
    want += "ag_name {\n  domain       = \"D" + n + "\"\n  name         = \"N" + n + "\"\n  display_name = \"Display " +
            n + "\"\n}\n\n";
  }
  EXPECT_EQ(outcome(rows), want);
  // Index 15000 is row 15001 of the file; the number comes out right only if partRow_ counts the
  // rows of the parts before.
  rows[15000][1] = "tab\there";
  EXPECT_EQ(outcome(rows),
            "error: readback: /x/servers/ag_names.hcl: row 15001: name: \"tab\\there\" would not read "
            "back unchanged: it holds a tab at character 4" +
                kCannot);
  rows[19999].pop_back();  // a short row is reported before any value
  // The value fault was found first, when its part filled up, yet add still checks the length of
  // later rows and finish looks at shortRow_ before lost_.
  EXPECT_EQ(outcome(rows), "error: ag_names.csv row 20000 has 2 field(s), 3 are needed: [D19999 N19999]");
}

// A row that the CSV reader cut short at a quote is refused naming the
// quote, not the count of the fields that were left.
TEST(ExportAGNames, RowsCutShortByAQuoteNameIt) {
  struct Case {
    const char* name;
    std::string csv;
    std::string want;
  };
  // Each quote fault leaves fewer than three fields, so add reports its cause and the fields kept;
  // without one it reports the count. Columns are counted from 1: in LAB,Te"st the quote is column
  // 7.
  const Case cases[] = {
      {"an unclosed quote swallows the rows after it", "CORP,SalesAG,\"Sales\nLAB,TestAG,Test\n",
       "error: ag_names.csv row 1: the quoted field opened on line 1, column 14 is never closed; the fields before "
       "it: [CORP SalesAG]"},
      {"a bare quote", "CORP,SalesAG,Sales\nLAB,Te\"st,Test\n",
       "error: ag_names.csv row 2: parse error on line 2, column 7: bare \" in non-quoted-field; the fields before "
       "it: [LAB]"},
      {"text after a closing quote", "CORP,\"Sales\"AG,Sales\n",
       "error: ag_names.csv row 1: parse error on line 1, column 12: extraneous or missing \" in quoted-field; the "
       "fields before it: [CORP]"},
      {"a short row without a quote fault is named by its count", "CORP,SalesAG,Sales\nLAB,TestAG\n",
       "error: ag_names.csv row 2 has 2 field(s), 3 are needed: [LAB TestAG]"},
      {"a first row of two fields is short, not miscounted", "LAB,TestAG\nCORP,SalesAG,Sales\n",
       "error: ag_names.csv row 1 has 2 field(s), 3 are needed: [LAB TestAG]"},
  };
  for (const auto& c : cases) {
    // Hands over the fault beside the row, as doAGNames does.
    AGNamesFile file(kPath);
    fileio::Reader reader(c.csv, true);
    while (auto row = reader.next()) file.add(row->record, row->error);
    auto text = std::move(file).finish();
    EXPECT_EQ(text ? *text : "error: " + text.error().text(), c.want) << c.name;
  }
}

TEST(ExportAGNames, TextTheLinterWouldNotReadIsRefused) {
  // The block and its blank line take 73 bytes, the three values 16.
  const Record row = {"CORP", "SalesAG", "Sales"};  // 89 bytes once written
  struct Case {
    uint64_t limit;
    size_t rows;
    std::string want;
  };
  // The limit is inclusive: three rows make 267 bytes, which 267 allows and 266 refuses. With 1000
  // rows add stops keeping text after the third, but size_ goes on growing, so the message gives
  // the full 89000 bytes.
  const Case cases[] = {
      {89 * 3, 3, "ok"},
      {89 * 3 - 1, 3,
       "error: readback: /x/servers/ag_names.hcl: the file would be 267 bytes, larger than the "
       "linter reads (266 bytes)"},
      {89 * 3, 1000,
       "error: readback: /x/servers/ag_names.hcl: the file would be 89000 bytes, larger than the "
       "linter reads (267 bytes)"},
  };
  for (const auto& c : cases) {
    AGNamesFile file(kPath, c.limit);
    for (size_t i = 0; i < c.rows; ++i) file.add(row);
    // Rows past the limit are counted as well.
    EXPECT_EQ(file.rows(), c.rows);
    auto text = std::move(file).finish();
    EXPECT_EQ(text ? "ok" : "error: " + text.error().text(), c.want) << c.limit << " " << c.rows;
  }
  // Calls fitsTheLinter directly, so the default limit is tested at its edge without building 256
  // MiB of text: 268435456 bytes pass and one more is refused.
  EXPECT_TRUE(fitsTheLinter(kPath, platform::kMaxReadBytes).ok());
  auto over = fitsTheLinter(kPath, platform::kMaxReadBytes + 1);
  ASSERT_FALSE(over.ok());
  EXPECT_EQ(over.error().text(),
            "/x/servers/ag_names.hcl: the file would be 268435457 bytes, larger than the linter reads (256 MiB)");
}

}  // namespace
}  // namespace hclexport
