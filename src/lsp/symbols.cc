/*
 * Parses one document and turns its top-level blocks into outline entries for an editor. Offsets
 * pass through three stages: the parser's spans count in the rewritten text, FilePositions maps
 * them to the original, and positionOf turns those into line and character in the client's
 * encoding. Blocks other than server and ag_name are passed over, as is a server block without a
 * label.
 */
#include "lsp/symbols.h"

#include "c2/utils.h"
#include "hcl/parse.h"
#include "report/positions.h"

namespace lsp {

namespace {

constexpr int kSymbolClass = 5;
constexpr int kSymbolKey = 20;

// The text of an attribute's value, without the quotes of a plain string.
std::string valueText(const std::string& bytes, const hcl::syntax::Attribute& a) {
  if (a.expr == nullptr) return {};
  std::string v = bytes.substr(a.expr->span.start, a.expr->span.end - a.expr->span.start);
  // The size check keeps a lone quote from being taken for both ends. Escapes inside stay as
  // written.
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
  return v;
}

}  // namespace

Json documentSymbols(const std::string& text, Encoding e) {
  // Spans count in the text after the backslash rewrite; `at` maps them back.
  std::string rewritten = c2::FixSlashes(text);
  report::FilePositions positions(text);
  hcl::Parsed parsed = hcl::parseConfig(rewritten, "document.hcl");
  auto range = [&](hcl::Span s) {
    Pos start = positionOf(text, positions.original(s.start), e);
    Pos end = positionOf(text, positions.original(s.end), e);
    return Json{{"start", {{"line", start.line}, {"character", start.character}}},
                {"end", {{"line", end.line}, {"character", end.character}}}};
  };
  Json symbols = Json::array();
  if (!parsed.file) return symbols;
  for (const hcl::syntax::Block* b : parsed.file->body.blocks) {
    // Taking the larger end keeps the range from stopping short of the header when the closing
    // brace's span ends earlier.
    hcl::Span whole{b->typeSpan.start, std::max(b->closeBraceSpan.end, b->defSpan().end)};
    if (b->type == "server" && !b->labels.empty()) {
      // An empty label is shown as two quotes, so the entry still has a visible name.
      symbols.push_back({{"name", b->labels[0].empty() ? std::string("\"\"") : std::string(b->labels[0])},
                         {"detail", "server"},
                         {"kind", kSymbolClass},
                         {"range", range(whole)},
                         {"selectionRange", range(b->labelSpans[0])}});
    } else if (b->type == "ag_name") {
      std::string name, domain;
      for (const hcl::syntax::Attribute* a : b->body.attributes) {
        // If an attribute is repeated, the last one wins.
        if (a->name == "name") name = valueText(parsed.file->bytes, *a);
        if (a->name == "domain") domain = valueText(parsed.file->bytes, *a);
      }
      symbols.push_back({{"name", name.empty() ? std::string("ag_name") : name},
                         {"detail", domain.empty() ? std::string("ag_name") : "ag_name in " + domain},
                         {"kind", kSymbolKey},
                         {"range", range(whole)},
                         {"selectionRange", range(b->typeSpan)}});
    }
  }
  return symbols;
}

}  // namespace lsp
