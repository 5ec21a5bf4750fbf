/*
 * Runs checkBody() on small HCL texts and compares the complete outcome as one string. check()
 * parses a text, picks the file's body or that of its first block, and writes out the diagnostics,
 * then the attributes the schema names, then the accepted blocks. The table tests pair an input
 * with its expected output, so wording, ranges, order and accepted blocks are pinned together, and
 * a message changed in the checker has to be changed here too. The last test calls checkBody()
 * directly to look at the summary text of several diagnostics.
 */
#include "hcl/decode/schema_check.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "hcl/testing/range_check.h"
#include "hcl/syntax/parser.h"

namespace hcl::decode {
namespace {

// The server configuration's shape: a file of blocks, each with a body of
// attributes.
const Schema kFile = SchemaBuilder().block("ag_name").block("defaults").block("server", {"id"}).build();
// No attribute here is marked required, so the cases below can leave out the rest without adding
// missing-argument messages.
const Schema kServer = {{{"alias"}, {"credential"}, {"display_name"}, {"server"}, {"tags"}}, {}};
// All three are required, so an empty body gives three diagnostics.
const Schema kAGName = {{{"display_name", true}, {"domain", true}, {"name", true}}, {}};
// Two labels let the cases tell a missing first label from a missing second one.
const Schema kPair = SchemaBuilder().block("pair", {"first", "second"}).build();

// Every diagnostic, one per line, then the attributes the schema names (by
// name) and the accepted blocks.
std::string check(const std::string& text, const Schema& schema, bool ofFirstBlock = false) {
  auto parsed = syntax::parseConfig(text, "/srv/servers/a.hcl");
  // A text that does not parse gives a string no case expects, so a typo in a case fails with the
  // parser's message.
  if (parsed.diags.hasErrors()) return "parse: " + parsed.diags.text();
  const syntax::Body* body = &parsed.file->body;
  if (ofFirstBlock) {
    if (body->blocks.empty()) return "no block";
    body = &body->blocks[0]->body;
  }
  Diagnostics diags;
  std::vector<const syntax::Block*> blocks = checkBody(*body, schema, *parsed.file->source, diags);
  // A set sorts the names and drops repeats: name, domain, display_name in the file come out as
  // display_name domain name.
  std::set<std::string> named;
  for (const syntax::Attribute* a : body->attributes)
    if (attributeSchema(schema, a->name) != nullptr) named.emplace(a->name);
  std::string out;
  for (const auto& d : diags) out += d.text() + "\n";
  // The expected strings have no place for this, so anything it returns fails the case.
  out += test::rangeMismatches(diags, text);
  out += "attributes:";
  for (const std::string& name : named) out += " " + name;
  out += "; blocks:";
  for (const auto* b : blocks) {
    out += " " + std::string(b->type);
    // Labels follow the type after slashes: `server "a" {}` becomes server/a.
    for (std::string_view l : b->labels) out += "/" + std::string(l);
  }
  return out;
}

// Columns count from 1 and the end is exclusive: in `server "a" "b" {}` the surplus label takes
// columns 12 to 14, hence 12-15. A block with the wrong labels is absent from the accepted list
// even though its type is known.
TEST(SchemaTest, FileBody) {
  struct Case {
    std::string in, want;
  } cases[] = {
      {"", "attributes:; blocks:"},
      {"# only a comment\n", "attributes:; blocks:"},
      {"server \"a\" {}\nag_name {}\ndefaults {}\nserver \"b\" {}\n",
       "attributes:; blocks: server/a ag_name defaults server/b"},
      {"server {}\n",
       "/srv/servers/a.hcl:1,8-9: Missing id for server; All server blocks must have 1 labels (id).\n"
       "attributes:; blocks:"},
      {"server \"a\" \"b\" {}\n",
       "/srv/servers/a.hcl:1,12-15: Extraneous label for server; Only 1 labels (id) are expected for server blocks.\n"
       "attributes:; blocks:"},
      {"defaults \"x\" {}\n",
       "/srv/servers/a.hcl:1,10-13: Extraneous label for defaults; No labels are expected for defaults blocks.\n"
       "attributes:; blocks:"},
      {"server = \"x\"\n",
       "/srv/servers/a.hcl:1,1-7: Unsupported argument; An argument named \"server\" is not expected here. Did you "
       "mean to define a block of type \"server\"?\n"
       "attributes:; blocks:"},
      {"servers \"a\" {}\n",
       "/srv/servers/a.hcl:1,1-8: Unsupported block type; Blocks of type \"servers\" are not expected here. Did you "
       "mean \"server\"?\n"
       "attributes:; blocks:"},
      {"frobnicate {}\n",
       "/srv/servers/a.hcl:1,1-11: Unsupported block type; Blocks of type \"frobnicate\" are not expected here.\n"
       "attributes:; blocks:"},
      // Label checks come before unknown attributes and block types, in file order.
      {"zzz {}\nx = 1\nserver {}\nag_name \"n\" {}\n",
       "/srv/servers/a.hcl:3,8-9: Missing id for server; All server blocks must have 1 labels (id).\n"
       "/srv/servers/a.hcl:4,9-12: Extraneous label for ag_name; No labels are expected for ag_name blocks.\n"
       "/srv/servers/a.hcl:2,1-2: Unsupported argument; An argument named \"x\" is not expected here.\n"
       "/srv/servers/a.hcl:1,1-4: Unsupported block type; Blocks of type \"zzz\" are not expected here.\n"
       "attributes:; blocks:"},
  };
  for (const auto& c : cases) EXPECT_EQ(check(c.in, kFile), c.want) << c.in;
}

// Except in the pair case, the input wraps the body under test in one block, whose own type and
// labels are not checked here. The empty range 1,9-9 marks the opening brace of `ag_name {}` in
// column 9.
TEST(SchemaTest, BlockBodies) {
  struct Case {
    std::string in;
    const Schema* schema;
    std::string want;
  } cases[] = {
      {"ag_name {}\n", &kAGName,
       "/srv/servers/a.hcl:1,9-9: Missing required argument; The argument \"display_name\" is required, but no "
       "definition was found.\n"
       "/srv/servers/a.hcl:1,9-9: Missing required argument; The argument \"domain\" is required, but no definition "
       "was found.\n"
       "/srv/servers/a.hcl:1,9-9: Missing required argument; The argument \"name\" is required, but no definition "
       "was found.\n"
       "attributes:; blocks:"},
      {"ag_name {\n  name = \"n\"\n  domain = \"d\"\n  display_name = \"x\"\n}\n", &kAGName,
       "attributes: display_name domain name; blocks:"},
      {"server \"a\" {\n  tag = [\"x\"]\n}\n", &kServer,
       "/srv/servers/a.hcl:2,3-6: Unsupported argument; An argument named \"tag\" is not expected here. Did you mean "
       "\"tags\"?\n"
       "attributes:; blocks:"},
      // An attribute the body already defines is not suggested.
      {"server \"a\" {\n  tags = []\n  tag = [\"x\"]\n}\n", &kServer,
       "/srv/servers/a.hcl:3,3-6: Unsupported argument; An argument named \"tag\" is not expected here.\n"
       "attributes: tags; blocks:"},
      {"server \"a\" {\n  tags {}\n}\n", &kServer,
       "/srv/servers/a.hcl:2,3-7: Unsupported block type; Blocks of type \"tags\" are not expected here. Did you mean "
       "to define argument \"tags\"? If so, use the equals sign to assign it a value.\n"
       "attributes:; blocks:"},
      // Distance counts characters, not bytes: two accented letters are two edits.
      {"server \"a\" {\n  alïäs = true\n}\n", &kServer,
       "/srv/servers/a.hcl:2,3-8: Unsupported argument; An argument named \"alïäs\" is not expected here. Did you "
       "mean \"alias\"?\n"
       "attributes:; blocks:"},
      {"pair \"a\" {}\npair {}\npair \"a\" \"b\" \"c\" {}\n", &kPair,
       "/srv/servers/a.hcl:1,10-11: Missing second for pair; All pair blocks must have 2 labels (first, second).\n"
       "/srv/servers/a.hcl:2,6-7: Missing first for pair; All pair blocks must have 2 labels (first, second).\n"
       "/srv/servers/a.hcl:3,14-17: Extraneous label for pair; Only 2 labels (first, second) are expected for pair "
       "blocks.\n"
       "attributes:; blocks:"},
  };
  for (const auto& c : cases) {
    // kPair describes the blocks themselves, so it is checked against the file's body; the other
    // schemas describe what is inside a block. The comparison is by address, so a case has to
    // point at kPair itself and not at a copy.
    bool nested = c.schema != &kPair;
    EXPECT_EQ(check(c.in, *c.schema, nested), c.want) << c.in;
  }
}

TEST(SchemaTest, ReportOfAMissingArguments) {
  auto parsed = syntax::parseConfig("ag_name {}", "/srv/servers/ag.hcl");
  ASSERT_FALSE(parsed.diags.hasErrors());
  // The first block is indexed below, so its absence has to stop the test here.
  ASSERT_EQ(parsed.file->body.blocks.size(), 1u);
  Diagnostics diags;
  (void)checkBody(parsed.file->body.blocks[0]->body, kAGName, *parsed.file->source, diags);
  // The text of the whole collection spells out the first diagnostic and counts the rest:
  // display_name comes first by name, and domain and name make up the 2 others.
  EXPECT_EQ(diags.text(),
            "/srv/servers/ag.hcl:1,9-9: Missing required argument; The argument \"display_name\" is required, but no "
            "definition was found., and 2 other diagnostic(s)");
}

}  // namespace
}  // namespace hcl::decode
