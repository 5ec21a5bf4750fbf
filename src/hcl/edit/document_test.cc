/*
 * Checks document edits against exact text. A table drives the first test: it opens the input,
 * runs the edit, compares the rendered text byte for byte, and parses that text again to look up
 * the expressions. The second test runs refused edits on a single document and checks that its
 * text has not changed.
 */
#include "hcl/edit/document.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "hcl/syntax/dump.h"
#include "hcl/syntax/parser.h"

namespace hcl::edit {
namespace {

// An attribute the case sets, to be read back from the rendered text.
struct Set {
  BlockPath path;
  std::string name;
  std::string expression;
};

// One edit and its outcome: `edit` returns the status of its last step, and `want` is the whole
// file afterwards, not just the changed part.
struct Case {
  const char* name;
  std::string in;
  std::function<hcl::Status(Document&)> edit;
  std::string want;
  // May also name an attribute the edit left alone, as the removal case does with `port`. It is
  // empty for the appended top-level block, which has no attributes.
  std::vector<Set> readBack;
};

const BlockPath kTop = {};
// One step with a type and a label, so it does not match a server with another label.
const BlockPath kDb01 = {{"server", {"db01"}}};

// Spacing, comments and line breaks are part of what is checked: `tags` takes 5 blanks after its
// name so that its `=` lands under the one of `port`.
const std::vector<Case> kCases = {
    {"existing attribute: only its expression changes",
     "# servers\nserver \"db01\" {\n  key  = \"old\" # the key\n  port = 1433\n}\n",
     [](Document& d) { return d.setExpression(kDb01, "key", "\"new\""); },
     "# servers\nserver \"db01\" {\n  key  = \"new\" # the key\n  port = 1433\n}\n",
     {{kDb01, "key", "\"new\""}}},
    {"new attribute after the last one, its = lined up",
     "server \"db01\" {\n  key      = \"k\"\n  port     = 1433\n\n  inner {}\n}\n",
     [](Document& d) { return d.setAttribute(kDb01, "tags", hcl::Value::tuple({hcl::Value::string("a")})); },
     "server \"db01\" {\n  key      = \"k\"\n  port     = 1433\n  tags     = [\"a\"]\n\n  inner {}\n}\n",
     {{kDb01, "tags", "[\"a\"]"}}},
    {"new attribute first in a body of blocks",
     "server \"db01\" {\n  # keep\n  inner {\n  }\n}\n",
     [](Document& d) { return d.setExpression(kDb01, "key", "\"k\""); },
     "server \"db01\" {\n  key = \"k\"\n  # keep\n  inner {\n  }\n}\n",
     {{kDb01, "key", "\"k\""}}},
    {"new attribute in an empty one-line block",
     "a = 1\nserver \"db01\" {}\n",
     [](Document& d) { return d.setExpression(kDb01, "key", "\"k\""); },
     "a = 1\nserver \"db01\" {\n  key = \"k\"\n}\n",
     {{kDb01, "key", "\"k\""}}},
    {"new top-level attribute after the others, CRLF kept",
     "a = 1\r\n\r\nb {\r\n}\r\n",
     [](Document& d) { return d.setExpression(kTop, "cc", "true"); },
     "a = 1\r\ncc = true\r\n\r\nb {\r\n}\r\n",
     {{kTop, "cc", "true"}}},
    {"removed attribute takes its line and comment",
     "server \"db01\" {\n  key  = \"k\" # gone too\n  port = 1433 # stays\n}\n",
     [](Document& d) { return d.removeAttribute(kDb01, "key"); },
     "server \"db01\" {\n  port = 1433 # stays\n}\n",
     {{kDb01, "port", "1433"}}},
    {"appended top-level block set apart by a blank line",
     "# head\nserver \"db01\" {\n}\n",
     [](Document& d) {
       return d.appendBlock(kTop, {"server", {"db02"}});
     },
     "# head\nserver \"db01\" {\n}\n\nserver \"db02\" {\n}\n",
     {}},
    {"appended nested block, then an attribute in it",
     "server \"db01\" {\n  key = \"k\"\n}\n",
     [](Document& d) {
       // The second edit finds the block the first one added, because the document reads its text
       // again after each change. Without the early return, a failed append would show up as a
       // missing path.
       if (auto st = d.appendBlock(kDb01, {"backup", {}}); !st) return st;
       return d.setExpression({{"server", {"db01"}}, {"backup", {}}}, "path", "\"/b\"");
     },
     "server \"db01\" {\n  key = \"k\"\n  backup {\n    path = \"/b\"\n  }\n}\n",
     {{{{"server", {"db01"}}, {"backup", {}}}, "path", "\"/b\""}}},
};

TEST(EditDocument, WriteReadCompare) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    auto opened = Document::open(c.in, "in.hcl");
    ASSERT_TRUE(opened.value) << opened.diags.text();
    hcl::Status st = c.edit(*opened.value);
    ASSERT_TRUE(st.ok()) << st.error().text();
    const std::string& text = opened.value->render();
    EXPECT_EQ(text, c.want);
    // Read back: every attribute set holds the expression written.
    syntax::Parsed p = syntax::parseConfig(text, "out.hcl");
    ASSERT_FALSE(p.diags.hasErrors()) << p.diags.text();
    // The rendered text must also open as a document again, not merely parse.
    auto reopened = Document::open(text, "out.hcl");
    ASSERT_TRUE(reopened.value);
    for (const Set& s : c.readBack) {
      const syntax::Body* body = &p.file->body;
      for (const BlockStep& step : s.path)
        for (const syntax::Block* b : body->blocks)
          if (b->type == step.type &&
              std::equal(b->labels.begin(), b->labels.end(), step.labels.begin(), step.labels.end())) {
            body = &b->body;
            break;
          }
      const syntax::Attribute* found = nullptr;
      for (const syntax::Attribute* a : body->attributes)
        if (a->name == s.name) found = a;
      ASSERT_NE(found, nullptr) << s.name;
      syntax::Parsed alone = syntax::parseExpression(s.expression, "e");
      // The tree found in the file is compared with the tree of the expression parsed alone,
      // through their dumps.
      EXPECT_EQ(syntax::dump(*found->expr), syntax::dump(*alone.file->expr));
    }
  }
}

TEST(EditDocument, RefusalsLeaveTheText) {
  const std::string in = "server \"db01\" { key = \"k\" }\n";
  auto opened = Document::open(in, "in.hcl");
  ASSERT_TRUE(opened.value);
  Document& d = *opened.value;
  EXPECT_EQ(d.setExpression({{"server", {"nope"}}}, "a", "1").error().text(), "edit: no block at that path");
  // Refused by the expression's own parse, before a place for the line is looked for.
  EXPECT_EQ(d.setExpression(kDb01, "port", "1 +").ok(), false);
  EXPECT_EQ(d.setExpression(kDb01, "port", "1").error().text(), "edit: block server is written on one line");
  EXPECT_EQ(d.removeAttribute(kDb01, "port").error().text(), "edit: no attribute port");
  // After four refusals the text is still byte for byte the input.
  EXPECT_EQ(d.render(), in);
  // Removal works in a one-line block, since it takes out bytes and needs no line of its own; the
  // blank before `key` stays, which gives `{ }`.
  EXPECT_TRUE(d.removeAttribute(kDb01, "key").ok());
  EXPECT_EQ(d.render(), "server \"db01\" { }\n");
  EXPECT_FALSE(Document::open("a = [\n", "bad.hcl").value);
}

}  // namespace
}  // namespace hcl::edit
