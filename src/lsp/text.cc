/*
 * Converts between byte offsets in UTF-8 text and the line and character positions a client uses.
 * Each conversion finds the start of a line, then walks it character by character, adding the
 * units from unitsAt and advancing by the byte length. offsetOf refuses a position that doesn't
 * exist, while positionOf and fromCodePoints clamp to the text.
 */
#include "lsp/text.h"

#include "base/unicode.h"

namespace lsp {

namespace {

// The units one character takes in `e`, and its byte length in `len`.
uint32_t unitsAt(std::string_view text, size_t i, Encoding e, size_t* len) {
  int32_t cp = base::decodeRune(text.substr(i), len);
  switch (e) {
    case Encoding::Utf8: return static_cast<uint32_t>(*len);
    // Code points from 0x10000 up take a surrogate pair in UTF-16.
    case Encoding::Utf16: return cp >= 0x10000 ? 2 : 1;
    case Encoding::Utf32: return 1;
  }
  return 1;
}

// The byte offset where line `line` starts, or nothing past the last line.
std::optional<size_t> lineStart(std::string_view text, uint32_t line) {
  size_t at = 0;
  for (uint32_t l = 0; l < line; ++l) {
    size_t nl = text.find('\n', at);
    if (nl == std::string_view::npos) return std::nullopt;
    at = nl + 1;
  }
  return at;
}

size_t lineEnd(std::string_view text, size_t start) {
  size_t nl = text.find('\n', start);
  return nl == std::string_view::npos ? text.size() : nl;
}

}  // namespace

std::string_view encodingName(Encoding e) {
  switch (e) {
    case Encoding::Utf8: return "utf-8";
    case Encoding::Utf16: return "utf-16";
    case Encoding::Utf32: return "utf-32";
  }
  return "utf-16";
}

std::optional<size_t> offsetOf(std::string_view text, Pos p, Encoding e) {
  auto start = lineStart(text, p.line);
  if (!start) return std::nullopt;
  size_t end = lineEnd(text, *start);
  size_t i = *start;
  uint32_t units = 0;
  while (units < p.character) {
    if (i >= end) return std::nullopt;
    size_t len = 1;
    units += unitsAt(text, i, e, &len);
    i += len;
  }
  // A position inside a character overshoots: with an emoji of 2 units starting at unit 3, asking
  // for 4 stops at 5 and is refused.
  if (units != p.character) return std::nullopt;
  return i;
}

Pos positionOf(std::string_view text, size_t offset, Encoding e) {
  if (offset > text.size()) offset = text.size();
  Pos p;
  size_t start = 0;
  // A newline exactly at offset is not passed, so it still belongs to the line it ends.
  for (size_t nl = text.find('\n'); nl != std::string_view::npos && nl < offset; nl = text.find('\n', start)) {
    ++p.line;
    start = nl + 1;
  }
  for (size_t i = start; i < offset;) {
    size_t len = 1;
    p.character += unitsAt(text, i, e, &len);
    i += len;
  }
  return p;
}

Pos fromCodePoints(std::string_view text, uint32_t line, uint32_t column, Encoding e) {
  Pos p{line > 0 ? line - 1 : 0, 0};
  auto start = lineStart(text, p.line);
  if (!start) return positionOf(text, text.size(), e);
  size_t end = lineEnd(text, *start);
  size_t i = *start;
  // Counting from 1 matches the 1-based column: column 5 walks four characters, column 0 or 1
  // none.
  for (uint32_t c = 1; c < column && i < end; ++c) {
    size_t len = 1;
    p.character += unitsAt(text, i, e, &len);
    i += len;
  }
  return p;
}

}  // namespace lsp
