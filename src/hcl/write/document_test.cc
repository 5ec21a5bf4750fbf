/*
 * Checks rendered documents byte for byte, since spacing and escaping are both part of the result.
 * Two tests build whole documents and compare them with golden files read from the source tree,
 * while the layout cases keep the wanted text next to the code that builds it. The last test
 * writes the same block twice, once straight into a string from borrowed values and once through a
 * Body, and holds both routes to one expected text. Each case starts from a new Document, so no
 * state passes between them.
 */
#include "hcl/write/document.h"
#include "hcl/write/block_text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

namespace hcl::write {
namespace {

std::string golden(const std::string& name) {
  // Binary mode keeps line endings as stored, so a stray carriage return shows up as a difference.
  // TW_SOURCE_DIR must be defined by the build as a string. A file that cannot be opened gives an
  // empty string, which then fails the comparison with a document that has blocks.
  std::ifstream in(std::string(TW_SOURCE_DIR) + "/src/hcl/write/testdata/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(Render, AgNamesExampleByteForByte) {
  Document doc;
  // The second display name holds "${center}" as plain text, so it has to be written as
  // "$${center}" or a reader would take it for a template.
  const std::vector<std::vector<std::string>> rows = {{"CORP", "SalesAG", "Sales (primary)"},
                                                      {"LAB", "TestAG", "Cost ${center}"}};
  for (const auto& row : rows) {
    Body& b = doc.body().appendBlock("ag_name");
    EXPECT_TRUE(b.setAttribute("domain", row[0]).ok());
    EXPECT_TRUE(b.setAttribute("name", row[1]).ok());
    EXPECT_TRUE(b.setAttribute("display_name", row[2]).ok());
    doc.body().appendBlankLine();
  }
  EXPECT_EQ(doc.render(), golden("ag_names.hcl"));
}

TEST(Render, ServersExampleByteForByte) {
  Document doc;
  doc.body().appendBlock("defaults");
  doc.body().appendBlankLine();

  // The C++ literal holds one backslash; the quoted label in the output needs two.
  Body& reports = doc.body().appendBlock("server", {"SQL02\\REPORTS"});
  EXPECT_TRUE(reports.setAttribute("key", "sql02-reports").ok());
  EXPECT_TRUE(reports.setAttribute("ignore_backups_list", StringList{"Staging", "Archive"}).ok());
  doc.body().appendBlankLine();

  Body& db = doc.body().appendBlock("server", {"db01.corp.test"});
  // These names are not in alphabetical order: attributes are rendered in the order they were
  // first set, so reordering the calls changes the bytes.
  EXPECT_TRUE(db.setAttribute("display_name", "Orders").ok());
  EXPECT_TRUE(db.setAttribute("tags", StringList{"prod", "orders"}).ok());
  EXPECT_TRUE(db.setAttribute("credential", "svc-monitor").ok());
  EXPECT_TRUE(db.setAttribute("key", "db01").ok());
  doc.body().appendBlankLine();

  Body& web = doc.body().appendBlock("server", {"web03.corp.test"});
  EXPECT_TRUE(web.setAttribute("key", "web03").ok());
  EXPECT_TRUE(web.setAttribute("ignore_backups", true).ok());
  doc.body().appendBlankLine();

  EXPECT_EQ(doc.render(), golden("servers.tarnwick.hcl"));
}

TEST(Render, Layout) {
  struct Case {
    // Passed to the failing check as its message, because all cases share one loop.
    const char* name;
    std::function<void(Body&)> build;
    std::string want;
  };
  const Case cases[] = {
      {"empty document is no bytes", [](Body&) {}, ""},
      {"blank lines and headers end alignment runs",
       [](Body& top) {
         // "longer" takes six columns, so "k" gets five spaces of padding plus the one before "=".
         // The blank line ends that run, and "x" starts again with a single space.
         Body& b = top.appendBlock("server", {"a"});
         EXPECT_TRUE(b.setAttribute("k", "1").ok());
         EXPECT_TRUE(b.setAttribute("longer", "2").ok());
         b.appendBlankLine();
         EXPECT_TRUE(b.setAttribute("x", "3").ok());
         Body& inner = b.appendBlock("nested");
         EXPECT_TRUE(inner.setAttribute("abc", false).ok());
         EXPECT_TRUE(inner.setAttribute("d", true).ok());
         // Writes to b again after a nested block was appended, which relies on appendBlock
         // keeping earlier body references valid. The nested block also ends the run, so "x" is
         // not padded to the width of "after_block".
         EXPECT_TRUE(b.setAttribute("after_block", "4").ok());
         EXPECT_TRUE(b.setAttribute("y", "5").ok());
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
         EXPECT_TRUE(b.setAttribute("credential", "first").ok());
         EXPECT_TRUE(b.setAttribute("key", "k").ok());
         // The second value must appear on the first line, where "credential" was first set, not
         // after "key".
         EXPECT_TRUE(b.setAttribute("credential", "second").ok());
         EXPECT_TRUE(b.setAttribute("tags", StringList{"x"}).ok());
         // Replacing also works across kinds: the list gives way to a bool and nothing of it is
         // left in the output.
         EXPECT_TRUE(b.setAttribute("tags", true).ok());
       },
       "server \"a\" {\n"
       "  credential = \"second\"\n"
       "  key        = \"k\"\n"
       "  tags       = true\n"
       "}\n"},
      {"labels and list elements are quoted, normalised and escaped",
       [](Body& top) {
         // The first label is an "e" followed by a combining accent and comes out as the single
         // composed character. The empty label must still be written, as a pair of quotes, so that
         // the number of labels is kept.
         Body& b = top.appendBlock("block", {"e\xCC\x81", "q\"${x}", ""});
         EXPECT_TRUE(b.setAttribute("list", StringList{"A\\b", "", "e\xCC\x81\n"}).ok());
         EXPECT_TRUE(b.setAttribute("one", StringList{"only"}).ok());
       },
       "block \"\xC3\xA9\" \"q\\\"$${x}\" \"\" {\n"
       "  list = [\"A\\\\b\", \"\", \"\xC3\xA9\\n\"]\n"
       "  one  = [\"only\"]\n"
       "}\n"},
      {"top-level attributes and an empty block",
       [](Body& top) {
         // At depth 0 attributes carry no indentation but are aligned all the same.
         EXPECT_TRUE(top.setAttribute("a", "1").ok());
         EXPECT_TRUE(top.setAttribute("bb", "2").ok());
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
  // The attribute refs below hold pointers to these two lists, so the lists must outlive the
  // cases.
  const StringList tags = {"A\\b", "e\xCC\x81\n"};
  const StringList none;
  struct Case {
    const char* name;
    int depth;
    std::vector<std::string_view> labels;
    std::vector<AttributeRef> attributes;
    // The text wanted at the case's own depth, so a case at depth 1 already includes the outer two
    // spaces.
    std::string want;
  };
  const std::vector<Case> cases = {
      {"empty block", 0, {}, {}, "defaults {\n}\n"},
      {"aligned run of every kind",
       0,
       {"SQL\\X"},
       {{"display_name", std::string_view("q\"${x}")},
        {"tags", &tags},
        {"key", std::string_view("k")},
        {"ignore_backups", true},
        {"ignore_backups_list", &none}},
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
    // Existing text in the output string shows that appendBlock adds to it and does not clear it.
    std::string direct = "before\n";
    appendBlock(direct, c.depth, "defaults", c.labels, c.attributes);
    EXPECT_EQ(direct, "before\n" + c.want) << c.name;

    // The same block through a Body, inside an `outer` block at depth 1.
    Document doc;
    // Depth 1 cannot be passed to a Body directly, so the block is placed inside an "outer" block,
    // whose own two lines are added to the expectation at the end.
    Body& block = (c.depth == 0 ? doc.body() : doc.body().appendBlock("outer"))
                      .appendBlock("defaults", std::vector<std::string>(c.labels.begin(), c.labels.end()));
    for (const auto& a : c.attributes) {
      // Turns each borrowed value into the matching Body overload. ValueRef has three
      // alternatives, so a value that is neither text nor a list must be a bool and std::get
      // cannot throw.
      if (const auto* text = std::get_if<std::string_view>(&a.value)) {
        EXPECT_TRUE(block.setAttribute(a.name, *text).ok());
      } else if (const auto* list = std::get_if<const StringList*>(&a.value)) {
        EXPECT_TRUE(block.setAttribute(a.name, **list).ok());
      } else {
        EXPECT_TRUE(block.setAttribute(a.name, std::get<bool>(a.value)).ok());
      }
    }
    EXPECT_EQ(doc.render(), c.depth == 0 ? c.want : "outer {\n" + c.want + "}\n") << c.name;
  }
}

}  // namespace
}  // namespace hcl::write
