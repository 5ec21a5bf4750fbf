/*
 * Turns one configuration file into text in several ways, so that a test can compare the ways as
 * strings. whole and streamed build the same three sections through report: the tree dump, the
 * evaluated attributes and the diagnostics. Values gathers the middle section while it walks
 * bodies and blocks, and keeps the evaluation diagnostics apart so that report can put them after
 * those of the parse. shortcutDifference compares two parses itself and evaluates nothing.
 */
#include "hcl/testing/readings.h"

#include <vector>

#include "base/quote.h"
#include "hcl/eval/evaluate.h"
#include "hcl/eval/evaluator.h"
#include "hcl/syntax/dump.h"
#include "hcl/syntax/parser.h"
#include "hcl/syntax/parser_impl.h"
#include "hcl/testing/structure.h"

namespace hcl::test {

namespace {

void putDiagnostics(std::string& out, const Diagnostics& diags) {
  for (const auto& d : diags) {
    out += d.severity == Severity::Error ? "error: " : "warning: ";
    out += d.text();
    out += '\n';
  }
}

struct Values {
  std::string text;
  Diagnostics diags;

  // Attributes come before blocks whatever their order in the file, which lets streamed, where
  // blocks are evaluated first, put together the same text.
  void body(const syntax::Body& b, const Source& src, int depth) {
    const std::string pad(static_cast<size_t>(depth) * 2, ' ');
    for (const syntax::Attribute* a : b.attributes)
      text += pad + std::string(a->name) + " = " + evaluate(*a->expr, src, nullptr, diags).describe() + '\n';
    for (const syntax::Block* blk : b.blocks) block(*blk, src, depth);
  }

  void block(const syntax::Block& blk, const Source& src, int depth) {
    const std::string pad(static_cast<size_t>(depth) * 2, ' ');
    text += pad + std::string(blk.type);
    for (const auto& l : blk.labels) text += ' ' + base::quote(l, base::Escape::Nothing);
    text += " {\n";
    body(blk.body, src, depth + 1);
    text += pad + "}\n";
  }
};

std::string report(const std::string& tree, const Values& values, const Diagnostics& parseDiags) {
  std::string out = "== tree\n" + tree + "== values\n" + values.text + "== diagnostics\n";
  putDiagnostics(out, parseDiags);
  putDiagnostics(out, values.diags);
  return out;
}

}  // namespace

std::string whole(const std::string& bytes, const std::string& filename) {
  syntax::Parsed p = syntax::parseConfig(bytes, filename);
  Values values;
  values.body(p.file->body, *p.file->source, 0);
  return report(syntax::dump(p.file->body), values, p.diags);
}

std::string streamed(const std::string& bytes, const std::string& filename) {
  std::vector<std::string> blockTrees;
  Values blockValues;
  // The sink runs during the parse, before the top-level attributes are evaluated, so block
  // results go into their own Values and are joined on at the end. The dump and the evaluation
  // must both finish in here, since only the block's header is kept afterwards.
  auto sink = [&](const syntax::Block& b, const Source& src) {
    blockTrees.push_back(syntax::dump(b));
    blockValues.block(b, src, 0);
    return syntax::Kept::Header;
  };
  syntax::Parsed p = syntax::parseConfig(bytes, filename, sink);
  const syntax::Body& top = p.file->body;
  // Dumping the top body itself would also print the kept block headers, which blockTrees already
  // covers.
  syntax::Body attributesOnly;
  attributesOnly.attributes = top.attributes;
  Values values;
  values.body(attributesOnly, *p.file->source, 0);
  values.text += blockValues.text;
  values.diags.append(blockValues.diags);
  std::string tree = syntax::dump(attributesOnly);
  for (const auto& t : blockTrees) tree += t;
  std::string out = report(tree, values, p.diags);
  // Every block kept in the body must have been handed over, and no other.
  if (top.blocks.size() != blockTrees.size())
    out += "== " + std::to_string(top.blocks.size()) + " blocks kept, " + std::to_string(blockTrees.size()) +
           " handed over\n";
  return out;
}

std::string shortcutDifference(const std::string& bytes, const std::string& filename, size_t* taken) {
  auto reading = [&](bool use, size_t* count) {
    syntax::Shortcut shortcut{use, 0};
    syntax::Parsed p = syntax::parseConfig(bytes, filename, nullptr, shortcut);
    // The count belongs to this one parse and is read once the parse is over.
    if (count != nullptr) *count = shortcut.taken;
    std::string out = structure(p.file->body);
    putDiagnostics(out, p.diags);
    return out + "held " + std::to_string(shortcut.held) + "\n";
  };
  const std::string with = reading(true, taken);
  // The null count keeps this reading from overwriting what the first one stored in taken.
  const std::string without = reading(false, nullptr);
  if (with == without) return "";
  return "== with the shortcut\n" + with + "== without\n" + without;
}

}  // namespace hcl::test
