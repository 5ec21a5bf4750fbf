#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Positions in a document's UTF-8 text as a client counts them: a zero-based
// line (lines end at "\n") and a character offset in the negotiated code
// units. An invalid byte counts as one character in every encoding.
namespace lsp {

enum class Encoding { Utf8, Utf16, Utf32 };

// The protocol's name of an encoding ("utf-8", "utf-16", "utf-32").
std::string_view encodingName(Encoding e);

struct Pos {
  uint32_t line = 0;
  uint32_t character = 0;
  bool operator==(const Pos&) const = default;
};

// The byte offset of `p`, or nothing when the line is past the last one or
// the character past the line's end (or inside one character).
std::optional<size_t> offsetOf(std::string_view text, Pos p, Encoding e);

// The position of a byte offset (at most the text's size).
Pos positionOf(std::string_view text, size_t offset, Encoding e);

// The position of a 1-based line and code-point column, as a report counts
// them; a column past the line's end stays at its end.
Pos fromCodePoints(std::string_view text, uint32_t line, uint32_t column, Encoding e);

}  // namespace lsp
