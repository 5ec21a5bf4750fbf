#include "hcl/write/document.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

namespace hcl::write {
namespace {

std::string golden(const std::string& name) {
  std::ifstream in(std::string(TW_SOURCE_DIR) + "/src/hcl/write/testdata/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(Render, AgNamesExampleByteForByte) {
  Document doc;
  const std::vector<std::vector<std::string>> rows = {{"CORP", "SalesAG", "Sales (primary)"},
                                                      {"LAB", "TestAG", "Cost ${center}"}};
  for (const auto& row : rows) {
    Body& b = doc.body().appendBlock("ag_name");
    b.setAttribute("domain", row[0]);
    b.setAttribute("name", row[1]);
    b.setAttribute("display_name", row[2]);
    doc.body().appendBlankLine();
  }
  EXPECT_EQ(doc.render(), golden("ag_names.hcl"));
}

TEST(Render, ServersExampleByteForByte) {
  Document doc;
  doc.body().appendBlock("defaults");
  doc.body().appendBlankLine();

  Body& reports = doc.body().appendBlock("server", {"SQL02\\REPORTS"});
  reports.setAttribute("key", "sql02-reports");
  reports.setAttribute("ignore_backups_list", StringList{"Staging", "Archive"});
  doc.body().appendBlankLine();

  Body& db = doc.body().appendBlock("server", {"db01.corp.test"});
  db.setAttribute("display_name", "Orders");
  db.setAttribute("tags", StringList{"prod", "orders"});
  db.setAttribute("credential", "svc-monitor");
  db.setAttribute("key", "db01");
  doc.body().appendBlankLine();

  Body& web = doc.body().appendBlock("server", {"web03.corp.test"});
  web.setAttribute("key", "web03");
  web.setAttribute("ignore_backups", true);
  doc.body().appendBlankLine();

  EXPECT_EQ(doc.render(), golden("servers.tarnwick.hcl"));
}

TEST(Render, Layout) {
  struct Case {
    const char* name;
    std::function<void(Body&)> build;
    std::string want;
  };
  const Case cases[] = {
      {"empty document is no bytes", [](Body&) {}, ""},
      {"blank lines and headers end alignment runs",
       [](Body& top) {
         Body& b = top.appendBlock("server", {"a"});
         b.setAttribute("k", "1");
         b.setAttribute("longer", "2");
         b.appendBlankLine();
         b.setAttribute("x", "3");
         Body& inner = b.appendBlock("nested");
         inner.setAttribute("abc", false);
         inner.setAttribute("d", true);
         b.setAttribute("after_block", "4");
         b.setAttribute("y", "5");
       },
       "server \"a\" {\n"
       "  k      = \"1\"\n"
       "  longer = \"2\"\n"
       "\n"
       "  x = \"3\"\n"
       "  nested {\n"
       "    abc = false\n"
       "    d   = true\n"
       "  }\n"
       "  after_block = \"4\"\n"
       "  y           = \"5\"\n"
       "}\n"},
      {"setting a name again replaces the value in place",
       [](Body& top) {
         Body& b = top.appendBlock("server", {"a"});
         b.setAttribute("credential", "first");
         b.setAttribute("key", "k");
         b.setAttribute("credential", "second");
         b.setAttribute("tags", StringList{"x"});
         b.setAttribute("tags", true);
       },
       "server \"a\" {\n"
       "  credential = \"second\"\n"
       "  key        = \"k\"\n"
       "  tags       = true\n"
       "}\n"},
      {"labels and list elements are quoted, normalised and escaped",
       [](Body& top) {
         Body& b = top.appendBlock("block", {"e\xCC\x81", "q\"${x}", ""});
         b.setAttribute("list", StringList{"A\\b", "", "e\xCC\x81\n"});
         b.setAttribute("one", StringList{"only"});
       },
       "block \"\xC3\xA9\" \"q\\\"$${x}\" \"\" {\n"
       "  list = [\"A\\\\b\", \"\", \"\xC3\xA9\\n\"]\n"
       "  one  = [\"only\"]\n"
       "}\n"},
      {"top-level attributes and an empty block",
       [](Body& top) {
         top.setAttribute("a", "1");
         top.setAttribute("bb", "2");
         top.appendBlock("defaults");
       },
       "a  = \"1\"\n"
       "bb = \"2\"\n"
       "defaults {\n"
       "}\n"},
  };
  for (const auto& c : cases) {
    Document doc;
    c.build(doc.body());
    EXPECT_EQ(doc.render(), c.want) << c.name;
  }
}

// A block written straight from borrowed values must match the Body route
// byte for byte, alignment included.
TEST(AppendBlock, MatchesBody) {
  const StringList tags = {"A\\b", "e\xCC\x81\n"};
  const StringList none;
  struct Case {
    const char* name;
    int depth;
    std::vector<std::string_view> labels;
    std::vector<AttributeRef> attributes;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"empty block", 0, {}, {}, "defaults {\n}\n"},
      {"aligned run of every kind",
       0,
       {"SQL\\X"},
       {{"display_name", std::string_view("q\"${x}")}, {"tags", &tags}, {"key", std::string_view("k")},
        {"ignore_backups", true}, {"ignore_backups_list", &none}},
       "defaults \"SQL\\\\X\" {\n"
       "  display_name        = \"q\\\"$${x}\"\n"
       "  tags                = [\"A\\\\b\", \"\xC3\xA9\\n\"]\n"
       "  key                 = \"k\"\n"
       "  ignore_backups      = true\n"
       "  ignore_backups_list = []\n"
       "}\n"},
      {"nested, wide names counted by character",
       1,
       {"a", ""},
       {{"\xC3\xA9t\xC3\xA9", false}, {"long_name", std::string_view("")}},
       "  defaults \"a\" \"\" {\n"
       "    \xC3\xA9t\xC3\xA9       = false\n"
       "    long_name = \"\"\n"
       "  }\n"},
  };
  for (const auto& c : cases) {
    std::string direct = "before\n";
    appendBlock(direct, c.depth, "defaults", c.labels, c.attributes);
    EXPECT_EQ(direct, "before\n" + c.want) << c.name;

    // The same block through a Body, inside an `outer` block at depth 1.
    Document doc;
    Body& block = (c.depth == 0 ? doc.body() : doc.body().appendBlock("outer")).appendBlock("defaults", std::vector<std::string>(c.labels.begin(), c.labels.end()));
    for (const auto& a : c.attributes) {
      if (const auto* text = std::get_if<std::string_view>(&a.value)) {
        block.setAttribute(a.name, *text);
      } else if (const auto* list = std::get_if<const StringList*>(&a.value)) {
        block.setAttribute(a.name, **list);
      } else {
        block.setAttribute(a.name, std::get<bool>(a.value));
      }
    }
    EXPECT_EQ(doc.render(), c.depth == 0 ? c.want : "outer {\n" + c.want + "}\n") << c.name;
  }
}

}  // namespace
}  // namespace hcl::write
