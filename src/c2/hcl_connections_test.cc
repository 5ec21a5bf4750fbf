/*
 * Checks what configuration text decodes to and how its problems are worded and located. The tests
 * hand text to the decoder through FixSlashes, so what they expect describes the rewritten text,
 * not the text as typed. decodeText flattens a result into one string, either the records or the
 * error, which lets a table of inputs and wanted strings cover both outcomes. On the way it
 * decodes the text in one part and in several and expects equal results, so each table row tests
 * the split as well. The last two tests pin down side effects of the rewrite on quotes and
 * columns.
 */
#include "c2/hcl_connections.h"

#include <gtest/gtest.h>

#include "c2/utils.h"

namespace c2 {
namespace {

// Reported positions begin with this path. The column test at the end spells it out in full, so
// the two must change together.
const char* const kFile = "/x/servers/a.hcl";

// The quotes keep a value that is set but empty (\"\") apart from one that is absent (-).
std::string show(const std::optional<std::string>& s) { return s ? "\"" + *s + "\"" : "-"; }
std::string show(const std::optional<bool>& b) { return b ? (*b ? "true" : "false") : "-"; }
// An absent list gives - and an empty one [], a difference the tables below rely on for null
// lists.
std::string show(const std::optional<std::vector<std::string>>& l) {
  if (!l) return "-";
  std::string out = "[";
  for (size_t i = 0; i < l->size(); ++i) out += (i ? "," : "") + ("\"" + (*l)[i] + "\"");
  return out + "]";
}

// A compact text of everything decoded, or the report.
std::string decodeText(const std::string& text) {
  // Cut into parts decoded side by side, the text decodes as on one thread.
  Decoded one = decode(kFile, FixSlashes(text), 1), parts = decode(kFile, FixSlashes(text), 3);
  // These are EXPECTs, so a mismatch is recorded with the input and the function still returns its
  // text for the caller's own comparison.
  EXPECT_TRUE(parts.file == one.file) << text;
  EXPECT_EQ(parts.diags.text(), one.diags.text()) << text;
  auto r = decodeFile(kFile, FixSlashes(text));
  if (!r) return "error: " + r.error().text();
  std::string out;
  // Without a defaults block no line is written; a block that sets nothing would still give a line
  // of dashes.
  if (r->Defaults) {
    const auto& d = *r->Defaults;
    out += "defaults tags=" + show(d.Tags) + " credential=" + show(d.Credential) +
           " ignore_backups=" + show(d.IgnoreBackups) + " list=" + show(d.IgnoreBackupsList) + "\n";
  }
  // One line per record in decoded order, with no merging, so two blocks with the same ID show up
  // as two lines.
  for (const auto& s : r->Instances)
    out += "server \"" + s.ID + "\" server=" + show(s.Server) + " display=" + show(s.DisplayName) +
           " tags=" + show(s.Tags) + " key=" + show(s.Key) + " credential=" + show(s.Credential) +
           " ignore_backups=" + show(s.IgnoreBackups) + " list=" + show(s.IgnoreBackupsList) +
           " alias=" + show(s.Alias) + "\n";
  for (const auto& a : r->AGNames) out += "ag_name " + a.Domain + "/" + a.Name + "=" + a.DisplayName + "\n";
  return out;
}

// `in` is the text before FixSlashes; `want` is the complete output of decodeText, including the
// newline that ends each record's line.
struct Case {
  std::string in;
  std::string want;
};

TEST(Decode, ValuesAndConversions) {
  // C++ escaping halves the backslashes seen here. The three server labels hold 1, 2 and 3 of them
  // in the file; FixSlashes makes that 2, 2 and 4, and decoding the escapes leaves 1, 1 and 2. A
  // heredoc has no backslash escapes, so HOST\INST keeps the doubled pair there. For the same
  // reason of doubling, \n in display_name stays a backslash and an n. Null leaves alias absent
  // but turns a list into an empty one.
  const Case cases[] = {
      {"", ""},
      {"# only a comment\n// and another\n", ""},
      {"server \"SQL01\\PROD\" {}\nserver \"SQL01\\\\PROD\" {}\nserver \"SQL01\\\\\\PROD\" {}\n",
       "server \"SQL01\\PROD\" server=- display=- tags=- key=- credential=- ignore_backups=- list=- alias=-\n"
       "server \"SQL01\\PROD\" server=- display=- tags=- key=- credential=- ignore_backups=- list=- alias=-\n"
       "server \"SQL01\\\\PROD\" server=- display=- tags=- key=- credential=- ignore_backups=- list=- alias=-\n"},
      {"server \"a\" {\n  display_name = \"a\\nb\"\n  server = 1433\n  tags = [\"a\", 1, true]\n"
       "  ignore_backups = \"1\"\n  alias = null\n  ignore_backups_list = null\n  key = \"\"\n  credential = "
       "\"c\"\n}\n",
       "server \"a\" server=\"1433\" display=\"a\\nb\" tags=[\"a\",\"1\",\"true\"] key=\"\" credential=\"c\" "
       "ignore_backups=true list=[] alias=-\n"},
      {"defaults {\n  tags = null\n  ignore_backups = \"false\"\n  credential = \"x${1 + 1}\"\n}\n"
       "ag_name {\n  domain = \"corp\"\n  name = \"ag1\"\n  display_name = \"AG One\"\n}\n",
       "defaults tags=[] credential=\"x2\" ignore_backups=false list=-\nag_name corp/ag1=AG One\n"},
      {"server \"b\" {\n  alias = \"${true}\"\n  display_name = \"${null}\"\n  server = <<EOT\nHOST\\INST\nEOT\n}\n",
       "server \"b\" server=\"HOST\\\\INST\n\" display=- tags=- key=- credential=- ignore_backups=- list=- "
       "alias=true\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(decodeText(c.in), c.want) << c.in;
}

TEST(Decode, ProblemReports) {
  const std::string f = kFile;
  // Positions read line,start-end with the end column excluded: `tag` indented by two is 2,3-6.
  // The range of a quoted value leaves out its quotes, that of a label includes them, and a bad
  // list element is reported at the list's opening bracket. Only the first problem is spelled out
  // and the others are counted: an empty ag_name lacks three arguments, hence \"and 2 other\". The
  // hint \"tags\" for `tag` disappears once the block already sets tags.
  const Case cases[] = {
      {"ag_name {}\n", "error: " + f +
                           ":1,9-9: Missing required argument; The argument \"display_name\" is required, but "
                           "no definition was found., and 2 other diagnostic(s)"},
      {"defaults {}\n\n\n\ndefaults {}\n",
       "error: " + f +
           ":5,1-9: Duplicate defaults block; Only one defaults block is allowed. Another was "
           "defined at " +
           f + ":1,1-9."},
      {"server {}\n", "error: " + f + ":1,8-9: Missing id for server; All server blocks must have 1 labels (id)."},
      {"server \"a\" \"b\" {}\n",
       "error: " + f + ":1,12-15: Extraneous label for server; Only 1 labels (id) are expected for server blocks."},
      {"defaults \"x\" {}\n",
       "error: " + f + ":1,10-13: Extraneous label for defaults; No labels are expected for defaults blocks."},
      {"server \"a\" {\n  tag = [\"x\"]\n}\n",
       "error: " + f +
           ":2,3-6: Unsupported argument; An argument named \"tag\" is not expected here. Did you "
           "mean \"tags\"?"},
      {"server \"a\" {\n  tags = []\n  tag = [\"x\"]\n}\n",
       "error: " + f + ":3,3-6: Unsupported argument; An argument named \"tag\" is not expected here."},
      {"server = \"x\"\n", "error: " + f +
                               ":1,1-7: Unsupported argument; An argument named \"server\" is not expected here. Did "
                               "you mean to define a block of type \"server\"?"},
      {"servers \"a\" {}\n",
       "error: " + f +
           ":1,1-8: Unsupported block type; Blocks of type \"servers\" are not expected here. Did "
           "you mean \"server\"?"},
      {"server \"a\" {\n  tags {}\n}\n",
       "error: " + f +
           ":2,3-7: Unsupported block type; Blocks of type \"tags\" are not expected here. Did you "
           "mean to define argument \"tags\"? If so, use the equals sign to assign it a value."},
      {"server \"a\" {\n  ignore_backups = \"yes\"\n}\n",
       "error: " + f + ":2,21-24: Unsuitable value type; Unsuitable value: a bool is required"},
      {"server \"a\" {\n  ignore_backups = \"True\"\n}\n",
       "error: " + f +
           ":2,21-25: Unsuitable value type; Unsuitable value: a bool is required; to convert "
           "from string, use lowercase \"true\""},
      {"server \"a\" {\n  ignore_backups = 1\n}\n",
       "error: " + f + ":2,20-21: Unsuitable value type; Unsuitable value: bool required"},
      {"server \"a\" {\n  tags = \"prod\"\n}\n",
       "error: " + f + ":2,11-15: Unsuitable value type; Unsuitable value: list of string required"},
      {"server \"a\" {\n  tags = [\"a\", [\"b\"]]\n}\n",
       "error: " + f + ":2,10-11: Unsuitable value type; Unsuitable value: element 1: string required"},
      {"server \"a\" {\n  tags = [\"a\", null]\n}\n",
       "error: " + f + ":2,10-11: Unsuitable value type; Unsuitable value: null value is not allowed"},
      {"server \"a\" {\n  server = sql01\n}\n",
       "error: " + f +
           ":2,12-17: Variables not allowed; Variables may not be used here., and 1 other "
           "diagnostic(s)"},
      {"server \"a\" {\n  server = upper(\"x\")\n}\n",
       "error: " + f +
           ":2,12-22: Function calls not allowed; Functions may not be called here., and 1 "
           "other diagnostic(s)"},
      {"ag_name {\n  domain = null\n  name = \"n\"\n  display_name = \"d\"\n}\n",
       "error: " + f + ":2,12-16: Unsuitable value type; Unsuitable value: null value is not allowed"},
      {"ag_name {\n  domain = \"d\"\n  name = \"a${null}\"\n  display_name = \"d\"\n}\n",
       "error: " + f +
           ":3,14-18: Invalid template interpolation value; The expression result is null. "
           "Cannot include a null value in a string template."},
      {"ag_name {\n  domain = \"d\"\n  name = \"a${[1]}\"\n  display_name = \"d\"\n}\n",
       "error: " + f +
           ":3,14-17: Invalid template interpolation value; Cannot include the given value in a "
           "string template: string required."},
  };
  for (const auto& c : cases) EXPECT_EQ(decodeText(c.in), c.want) << c.in;
}

// After FixSlashes each run of backslashes is even, so a quote that follows one is never escaped.
TEST(Decode, EscapedQuoteIsASyntaxErrorAfterTheRewrite) {
  // The backslash before the quote is doubled, so the string ends there.
  auto r = decodeFile(kFile, FixSlashes("server \"a\" {\n  display_name = \"say \\\"hi\\\"\"\n}\n"));
  // Must stop the test on success, since the next line reads the error.
  ASSERT_FALSE(r.ok());
  // rfind from position 0 matches only at the start, so this fixes the file and line but leaves
  // column and wording open.
  EXPECT_EQ(r.error().text().rfind(std::string(kFile) + ":2,", 0), 0u) << r.error().text();
}

TEST(Decode, ColumnsFollowTheRewrittenText) {
  // The lone backslash before the bad value moves its column one right.
  EXPECT_EQ(decodeText("server \"a\\b\" { alias = 2 }\n"),
            "error: /x/servers/a.hcl:1,25-26: Unsuitable value type; Unsuitable value: bool required");
}

}  // namespace
}  // namespace c2
