/*
 * Formats the whole document, then strips the start and end that old and new text share, leaving
 * one replacement.
 */
#include "lsp/formatting.h"

#include "c2/utils.h"
#include "hcl/format.h"

namespace lsp {

namespace {

// True for the second and later bytes of a UTF-8 character. Both ends of the edit move off such
// bytes so as not to split a character.
bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::optional<Json> formattingEdits(const std::string& text, Encoding e) {
  hcl::Formatted f = hcl::formatAsRead(text, c2::FixSlashes(text), "document.hcl");
  if (f.diags.hasErrors()) return std::nullopt;
  Json edits = Json::array();
  if (!f.changed || f.text == text) return edits;
  const std::string& out = f.text;
  size_t prefix = 0;
  while (prefix < text.size() && prefix < out.size() && text[prefix] == out[prefix]) ++prefix;
  while (prefix > 0 && prefix < text.size() && continuation(text[prefix])) --prefix;
  size_t suffix = 0;
  // Counting only what the prefix left keeps the two from overlapping: "aa" to "aaa" has prefix 2
  // and suffix 0, so one "a" is inserted at the end.
  while (suffix < text.size() - prefix && suffix < out.size() - prefix &&
         text[text.size() - 1 - suffix] == out[out.size() - 1 - suffix]) {
    ++suffix;
  }
  while (suffix > 0 && continuation(text[text.size() - suffix])) --suffix;
  Pos start = positionOf(text, prefix, e), end = positionOf(text, text.size() - suffix, e);
  edits.push_back({{"range",
                    {{"start", {{"line", start.line}, {"character", start.character}}},
                     {"end", {{"line", end.line}, {"character", end.character}}}}},
                   {"newText", out.substr(prefix, out.size() - suffix - prefix)}});
  return edits;
}

}  // namespace lsp
