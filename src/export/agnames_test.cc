#include "export/agnames.h"

#include <gtest/gtest.h>

namespace hclexport {
namespace {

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
       "unchanged"},
      {"a line feed would come back as a backslash and n",
       {{"CORP", "two\nlines", "x"}},
       "error: readback: /x/servers/ag_names.hcl: row 1: name: \"two\\nlines\" would not read back unchanged"},
      {"a no-break space would come back as its escape",
       {{"no\xC2\xA0" "break", "n", "d"}},
       "error: readback: /x/servers/ag_names.hcl: row 1: domain: \"no\\u00a0break\" would not read back "
       "unchanged"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(c.rows), c.want) << c.name;
}

}  // namespace
}  // namespace hclexport
