#include "base/clip.h"

#include "base/unicode.h"

namespace base {
inline namespace tarnwick {

namespace {

// The bytes of the first `limit` characters, and the characters in all
// (counted only as far as needed to tell whether there are more).
size_t cutAt(std::string_view text, size_t limit, bool& cut) {
  size_t i = 0;
  size_t chars = 0;
  while (i < text.size() && chars < limit) {
    size_t n = 1;
    decodeRune(text.substr(i), &n);
    i += n == 0 ? 1 : n;
    ++chars;
  }
  cut = i < text.size();
  return i;
}

size_t characters(std::string_view text) {
  size_t chars = 0;
  for (size_t i = 0; i < text.size(); ++chars) {
    size_t n = 1;
    decodeRune(text.substr(i), &n);
    i += n == 0 ? 1 : n;
  }
  return chars;
}

}  // namespace

std::string_view clipText(std::string_view text, size_t limit) {
  bool cut = false;
  return text.substr(0, cutAt(text, limit, cut));
}

std::string clipMarker(std::string_view text, size_t limit) {
  bool cut = false;
  cutAt(text, limit, cut);
  if (!cut) return "";
  return "\xE2\x80\xA6 (" + std::to_string(characters(text)) + " characters)";
}

std::string clipped(std::string_view text, size_t limit) {
  return std::string(clipText(text, limit)) + clipMarker(text, limit);
}

}  // namespace tarnwick
}  // namespace base
