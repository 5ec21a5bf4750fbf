/*
 * Compares a parsed body with a schema and reports what does not fit, without stopping at the
 * first error. checkBody() first prepares name lists from the schema and the body, then makes four
 * passes that each add their own kind of diagnostic, so messages come grouped by kind and not by
 * place in the file. The two lookups and checkLabels() serve these passes. Only the label pass
 * fills the result; the others just report.
 */
#include "hcl/decode/schema_check.h"

#include <algorithm>
#include <set>

#include "base/quote.h"
#include "hcl/suggest.h"

namespace hcl::decode {
namespace {

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

// The check of one block's labels against its header schema; true when the
// count is right.
bool checkLabels(const syntax::Block& block, const BlockSchema& header, const Source& src, Diagnostics& diags) {
  const auto& names = header.labelNames;
  const std::string type(block.type);
  size_t given = block.labels.size();
  if (given > names.size()) {
    std::string detail = names.empty() ? "No labels are expected for " + type + " blocks."
                                       : "Only " + std::to_string(names.size()) + " labels (" + joined(names) +
                                             ") are expected for " + type + " blocks.";
    // Points at the first surplus label: with two names and three labels that is labelSpans[2].
    // The type's span stands in when the tree holds too few label spans, which keeps the index in
    // range.
    Span extra = names.size() < block.labelSpans.size() ? block.labelSpans[names.size()] : block.typeSpan;
    diags.error(src.range(extra), "Extraneous label for " + type, detail);
    return false;
  }
  if (given < names.size()) {
    // `given` is also the index of the first name without a label: one label for (first, second)
    // reports "Missing second".
    diags.error(
        src.range(block.openBraceSpan), "Missing " + names[given] + " for " + type,
        "All " + type + " blocks must have " + std::to_string(names.size()) + " labels (" + joined(names) + ").");
    return false;
  }
  return true;
}

}  // namespace

// The pointer leads into `schema` and lives no longer than its attribute list. Of two entries with
// one name the first wins.
const AttributeSchema* attributeSchema(const Schema& schema, std::string_view name) {
  for (const AttributeSchema& a : schema.attributes)
    if (a.name == name) return &a;
  return nullptr;
}

const BlockSchema* blockSchema(const Schema& schema, std::string_view type) {
  for (const BlockSchema& b : schema.blocks)
    if (b.type == type) return &b;
  return nullptr;
}

std::vector<const syntax::Block*> checkBody(const syntax::Body& body, const Schema& schema, const Source& src,
                                            Diagnostics& diags) {
  std::vector<const syntax::Block*> accepted;

  std::vector<const AttributeSchema*> attrSchemas;
  for (const auto& a : schema.attributes) attrSchemas.push_back(&a);
  // Sorted by name, so missing arguments are reported alphabetically whatever the schema's order;
  // sorting pointers leaves the schema untouched.
  std::sort(attrSchemas.begin(), attrSchemas.end(),
            [](const AttributeSchema* x, const AttributeSchema* y) { return x->name < y->name; });
  std::vector<std::string> blockTypes;
  for (const auto& b : schema.blocks) blockTypes.push_back(b.type);
  // The binary searches in passes 3 and 4 need this order.
  std::sort(blockTypes.begin(), blockTypes.end());

  std::set<std::string> defined;
  for (const auto* a : body.attributes) defined.emplace(a->name);

  // 1. Missing required attributes, reported at the body's opening brace.
  for (const auto* a : attrSchemas) {
    if (a->required && !defined.count(a->name)) {
      // An empty range: start and end are the same offset.
      Range at = src.range(Span{body.span.start, body.span.start});
      diags.error(at, "Missing required argument",
                  "The argument " + base::quote(a->name) + " is required, but no definition was found.");
    }
  }

  // 2. Label counts of the blocks whose type the schema names.
  for (const auto* b : body.blocks) {
    // An unknown type is passed over in silence here, as pass 4 reports it.
    const BlockSchema* header = blockSchema(schema, b->type);
    if (header != nullptr && checkLabels(*b, *header, src, diags)) accepted.push_back(b);
  }

  // 3. Attributes the schema does not name.
  std::vector<std::string> suggestible;  // schema attributes the body does not define yet
  for (const auto* a : attrSchemas)
    if (!defined.count(a->name)) suggestible.push_back(a->name);
  for (const auto* a : body.attributes) {
    if (attributeSchema(schema, a->name) != nullptr) continue;
    std::string suggestion = suggestName(a->name, suggestible);
    // The hint about a block is tried only when suggestName() found no attribute to propose, so a
    // message carries one suggestion at the most.
    if (suggestion.empty() && std::binary_search(blockTypes.begin(), blockTypes.end(), a->name))
      suggestion = " Did you mean to define a block of type " + base::quote(a->name) + "?";
    diags.error(src.range(a->nameSpan), "Unsupported argument",
                "An argument named " + base::quote(a->name) + " is not expected here." + suggestion);
  }

  // 4. Block types the schema does not name.
  for (const auto* b : body.blocks) {
    if (std::binary_search(blockTypes.begin(), blockTypes.end(), b->type)) continue;
    std::string suggestion = suggestName(b->type, blockTypes);
    if (suggestion.empty() && attributeSchema(schema, b->type) != nullptr)
      suggestion = " Did you mean to define argument " + base::quote(b->type) +
                   "? If so, use the equals sign to assign it a value.";
    diags.error(src.range(b->typeSpan), "Unsupported block type",
                "Blocks of type " + base::quote(b->type) + " are not expected here." + suggestion);
  }
  return accepted;
}

}  // namespace hcl::decode
