// Realistic files, large but valid, are read whole: the tree's budget
// stops hostile shapes (hcl_memory_test, bad_input_test), never these.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "hcl/syntax/parser.h"
#include "hcl/syntax/parser_impl.h"

namespace hcl::syntax {
namespace {

// `n` lines made by `line(i)`, between `head` and `tail`.
std::string lines(const std::string& head, size_t n, const std::function<std::string(size_t)>& line,
                  const std::string& tail) {
  std::string out = head;
  for (size_t i = 0; i < n; ++i) out += line(i);
  return out + tail;
}

// `i` is passed twice, so a format may hold one or two %zu; printf ignores arguments left over.
// Output past 159 characters would be cut off, so long fixed text has to be added outside the
// format.
std::string numbered(const char* format, size_t i) {
  char buf[160];
  std::snprintf(buf, sizeof buf, format, i, i);
  return buf;
}

// What a parse holds: top-level attributes and blocks, the attributes of
// the blocks, the items of top-level lists and the bytes of top-level texts.
struct Count {
  // The order of these fields is the order of the numbers in the rows below: {1, 0, 0, 30'000, 0}
  // is one attribute holding 30,000 list items.
  size_t attributes = 0, blocks = 0, blockAttributes = 0, listItems = 0, textBytes = 0;
  bool operator==(const Count&) const = default;
};

// Looks one level down and no further: strings inside blocks or lists add no text bytes, which is
// why the rows made of blocks expect 0 there.
Count countOf(const File& f) {
  Count c;
  c.attributes = f.body.attributes.size();
  c.blocks = f.body.blocks.size();
  for (const Block* b : f.body.blocks) c.blockAttributes += b->body.attributes.size();
  for (const Attribute* a : f.body.attributes) {
    if (a->expr->is<TupleExpr>()) c.listItems += a->expr->as<TupleExpr>().items.size();
    // Sizes come from the literal parts, so quotes and heredoc markers do not count.
    if (a->expr->is<TemplateExpr>())
      for (const Expr* part : a->expr->as<TemplateExpr>().parts)
        if (part->is<TemplateLiteralExpr>()) c.textBytes += part->as<TemplateLiteralExpr>().text.size();
  }
  return c;
}

// gtest prints a Count through this operator when a comparison fails; without it the message would
// show raw bytes.
std::ostream& operator<<(std::ostream& os, const Count& c) {
  return os << c.attributes << " attributes, " << c.blocks << " blocks, " << c.blockAttributes << " block attributes, "
            << c.listItems << " list items, " << c.textBytes << " text bytes";
}

TEST(LargeFiles, RealisticShapesAreReadWhole) {
  struct Row {
    const char* shape;
    std::string text;
    Count want;
  };
  // With its line break each heredoc line is 64 bytes, so 32,768 of them give 2,097,152 bytes of
  // text.
  const std::string line64(63, 'x');
  // The 25,000 attributes carry values such as "value 00042", 11 bytes each, hence the 275,000
  // text bytes.
  const Row rows[] = {
      {"20,000 one-attribute blocks",
       lines(
           "", 20'000, [](size_t i) { return numbered("server \"sql%05zu\" {\n  key = \"sql%05zu.corp\"\n}\n", i); },
           ""),
       {0, 20'000, 20'000, 0, 0}},
      {"5,000 three-attribute blocks",
       lines(
           "", 5'000,
           [](size_t i) {
             // Only the first two lines need the number; the rest is added as plain text. Three
             // attributes in each of 5,000 blocks make 15,000.
             return numbered("server \"s%04zu\" {\n  server = \"h%04zu.corp.example\\\\PROD\"\n", i) +
                    "  display_name = \"Production server\"\n  ignore_backups = false\n}\n";
           },
           ""),
       {0, 5'000, 15'000, 0, 0}},
      {"25,000 top-level attributes",
       lines(
           "", 25'000, [](size_t i) { return numbered("setting_%05zu = \"value %05zu\"\n", i); }, ""),
       {25'000, 0, 0, 0, 275'000}},
      {"a list of 30,000 entries",
       lines(
           "databases = [\n", 30'000, [](size_t i) { return numbered("  \"db_%05zu\",\n", i); }, "]\n"),
       {1, 0, 0, 30'000, 0}},
      {"a heredoc of 2 MB",
       lines(
           "text = <<EOT\n", 32'768, [&](size_t) { return line64 + "\n"; }, "EOT\n"),
       {1, 0, 0, 0, 32'768 * 64}},
      {"200,000 tiny blocks",
       lines(
           "", 200'000, [](size_t i) { return numbered("server \"s%zu\" {}\n", i); }, ""),
       {0, 200'000, 0, 0, 0}},
  };
  for (const auto& r : rows) {
    // With and without the shortcut, a text must give the same counts and no diagnostics.
    for (bool shortcut : {true, false}) {
      // Each pass gets its own Shortcut, because the parse writes `held` back into it.
      Shortcut s;
      s.use = shortcut;
      // No sink is passed, so whole blocks stay in the file's tree for countOf to see.
      Parsed p = parseConfig(r.text, "big.hcl", nullptr, s);
      EXPECT_EQ(p.diags.text(), "no diagnostics") << r.shape;
      EXPECT_EQ(countOf(*p.file), r.want) << r.shape;
    }
  }
}

}  // namespace
}  // namespace hcl::syntax
