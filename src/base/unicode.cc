/*
 * Decodes UTF-8 through utf8proc and builds counting, case mapping, trimming and normalisation on
 * top. The loops advance by the length decodeRune reports, which is 1 for a bad byte, so they move
 * on over malformed input too. The case mappings copy bad bytes through, while nfc hands back its
 * whole input if one byte is invalid. GraphemeCounter and graphemeStarts must agree on cluster
 * boundaries, so both carry the same break state and reset it alike.
 */
#include "base/unicode.h"

#include <algorithm>

#include <utf8proc.h>

#include <cstdlib>

namespace base {
inline namespace tarnwick {

int32_t decodeRune(std::string_view s, size_t* len) {
  if (s.empty()) {
    *len = 0;
    return -1;
  }
  utf8proc_int32_t cp = -1;
  // No UTF-8 sequence is longer than four bytes, so the rest of a long string need not be offered.
  auto n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(s.data()),
                            static_cast<utf8proc_ssize_t>(s.size() < 4 ? s.size() : 4), &cp);
  if (n <= 0 || cp < 0) {
    *len = 1;
    return -1;
  }
  *len = static_cast<size_t>(n);
  return cp;
}

void appendRune(std::string& out, int32_t cp) {
  utf8proc_uint8_t buf[4];
  // For a value outside the code point range utf8proc returns 0, and nothing is appended.
  auto n = utf8proc_encode_char(cp, buf);
  out.append(reinterpret_cast<const char*>(buf), static_cast<size_t>(n));
}

bool validUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t n = 0;
    if (decodeRune(s.substr(i), &n) < 0) return false;
    i += n;
  }
  return true;
}

size_t GraphemeCounter::step(std::string_view s, size_t i) {
  auto c = static_cast<unsigned char>(s[i]);
  int32_t cp = c;
  size_t n = 1;
  if (c >= 0x80) cp = decodeRune(s.substr(i), &n);
  ++points_;
  if (cp < 0) {
    // An invalid byte stands alone as one column.
    ++count_;
    // With -1 the next character opens a cluster even if it is a combining mark: "a\xFF\xCC\x81"
    // counts 3.
    prev_ = -1;
    state_ = 0;
  } else {
    if (prev_ < 0 || utf8proc_grapheme_break_stateful(prev_, cp, &state_)) ++count_;
    prev_ = cp;
  }
  return i + n;
}

size_t graphemeCount(std::string_view s) {
  GraphemeCounter counter;
  for (size_t i = 0; i < s.size();) i = counter.step(s, i);
  return counter.count();
}

namespace {
template <typename F>
std::string mapRunes(std::string_view s, F f) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      // The result is narrowed to one byte, so `f` must map ASCII to ASCII.
      out.push_back(static_cast<char>(f(c)));
      ++i;
      continue;
    }
    size_t n = 0;
    int32_t cp = decodeRune(s.substr(i), &n);
    if (cp < 0) {
      out.push_back(s[i]);
    } else {
      appendRune(out, f(cp));
    }
    i += n;
  }
  return out;
}
}  // namespace

std::string toLower(std::string_view s) {
  // ASCII maps to ASCII, so plain text skips the per-character lookups.
  if (std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    std::string out(s);
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
  }
  return mapRunes(s, [](int32_t cp) { return static_cast<int32_t>(utf8proc_tolower(cp)); });
}

std::string toUpper(std::string_view s) {
  // utf8proc maps U+00DF to U+1E9E; Unicode's simple mapping keeps it.
  return mapRunes(s, [](int32_t cp) { return cp == 0xDF ? cp : static_cast<int32_t>(utf8proc_toupper(cp)); });
}

std::string caseFold(std::string_view s) {
  // Simple case folding: utf8proc has no direct call, so fold via its
  // per-character casefold mapping and keep one-to-one results only.
  return mapRunes(s, [](int32_t cp) -> int32_t {
    utf8proc_int32_t buf[4];
    int last = 0;
    auto n = utf8proc_decompose_char(cp, buf, 4, UTF8PROC_CASEFOLD, &last);
    if (n == 1) return buf[0];
    // U+00DF folds to the two characters "ss", so n is 2 and the lower-case mapping leaves it
    // unchanged.
    return static_cast<int32_t>(utf8proc_tolower(cp));
  });
}

bool isSpace(int32_t cp) {
  switch (cp) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000: return true;
    default: return cp >= 0x2000 && cp <= 0x200A;
  }
}

std::string_view trimSpace(std::string_view s) {
  // From the front.
  while (!s.empty()) {
    size_t n = 0;
    int32_t cp = decodeRune(s, &n);
    if (cp < 0 || !isSpace(cp)) break;
    s.remove_prefix(n);
  }
  // From the back: find the start of the last rune.
  while (!s.empty()) {
    // Steps back over at most three continuation bytes: for "a" and U+3000 (four bytes) it goes
    // from 3 to 1.
    size_t start = s.size() - 1;
    while (start > 0 && s.size() - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    size_t n = 0;
    int32_t cp = decodeRune(s.substr(start), &n);
    // The rune must end exactly at the end of `s`. In " \x80" the step back reaches the space,
    // whose length 1 falls short of 2, so the stray byte stays.
    if (cp < 0 || start + n != s.size() || !isSpace(cp)) break;
    s.remove_suffix(n);
  }
  return s;
}

std::string nfc(std::string_view s) {
  if (!validUtf8(s)) return std::string(s);
  utf8proc_uint8_t* out = nullptr;
  // The length is passed rather than a terminator looked for, so embedded NULs are kept.
  auto n = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(s.data()), static_cast<utf8proc_ssize_t>(s.size()),
                        &out, static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
  if (n < 0 || out == nullptr) return std::string(s);
  std::string result(reinterpret_cast<const char*>(out), static_cast<size_t>(n));
  // utf8proc_map allocates its output with malloc, and the caller owns it.
  std::free(out);
  return result;
}

size_t runeCount(std::string_view s) {
  size_t count = 0;
  size_t i = 0;
  while (i < s.size()) {
    size_t n = 1;
    if (static_cast<unsigned char>(s[i]) >= 0x80) decodeRune(s.substr(i), &n);
    i += n;
    ++count;
  }
  return count;
}

std::vector<size_t> graphemeStarts(std::string_view s) {
  std::vector<size_t> starts;
  utf8proc_int32_t state = 0;
  int32_t prev = -1;
  size_t i = 0;
  while (i < s.size()) {
    size_t n = 1;
    int32_t cp = decodeRune(s.substr(i), &n);
    if (cp < 0 || prev < 0 || utf8proc_grapheme_break_stateful(prev, cp, &state)) starts.push_back(i);
    if (cp < 0) state = 0;
    prev = cp;
    i += n;
  }
  // The closing offset lets cluster k span starts[k] to starts[k + 1]; an empty string gives just
  // {0}.
  starts.push_back(s.size());
  return starts;
}

}  // namespace tarnwick
}  // namespace base
