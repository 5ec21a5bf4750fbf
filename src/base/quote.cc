/*
 * Escapes text for messages, terminals and JSON. quote() and appendControlsEscaped() walk the
 * bytes alike: ASCII is handled directly, and the rest is decoded one code point at a time, with a
 * byte that does not decode taken alone. They share the helpers for control characters and code
 * points. appendJsonString() works byte by byte and never decodes.
 */
#include "base/quote.h"

#include <utf8proc.h>

#include "base/unicode.h"

namespace base {
inline namespace tarnwick {

namespace {
constexpr char kHex[] = "0123456789abcdef";

void hex(std::string& out, uint32_t v, int digits) {
  // Fixed width, highest digit first, with leading zeros kept: 0x85 in 4 digits is "0085".
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kHex[(v >> shift) & 0xf];
}

// An ASCII control character or DEL: a named escape where one exists, else \xHH.
void asciiControl(std::string& out, unsigned char c) {
  switch (c) {
    case '\a': out += "\\a"; return;
    case '\b': out += "\\b"; return;
    case '\f': out += "\\f"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    case '\v': out += "\\v"; return;
    default: out += "\\x"; hex(out, c, 2);
  }
}

void codePoint(std::string& out, uint32_t cp) {
  if (cp <= 0xFFFF) {
    out += "\\u";
    hex(out, cp, 4);
  } else {
    out += "\\U";
    hex(out, cp, 8);
  }
}

bool isAsciiControl(unsigned char c) { return c < 0x20 || c == 0x7f; }
}  // namespace

bool isPrintable(char32_t cp) {
  if (cp == U' ') return true;
  // Must come before the cast below, which would turn very large values negative.
  if (cp > 0x10FFFF) return false;
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(cp))) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
    case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_MC:
    case UTF8PROC_CATEGORY_ME:
    case UTF8PROC_CATEGORY_ND:
    case UTF8PROC_CATEGORY_NL:
    case UTF8PROC_CATEGORY_NO:
    case UTF8PROC_CATEGORY_PC:
    case UTF8PROC_CATEGORY_PD:
    case UTF8PROC_CATEGORY_PS:
    case UTF8PROC_CATEGORY_PE:
    case UTF8PROC_CATEGORY_PI:
    case UTF8PROC_CATEGORY_PF:
    case UTF8PROC_CATEGORY_PO:
    case UTF8PROC_CATEGORY_SM:
    case UTF8PROC_CATEGORY_SC:
    case UTF8PROC_CATEGORY_SK:
    case UTF8PROC_CATEGORY_SO: return true;
    // Other separators, controls, format characters, private use and unassigned code points end
    // here, so U+00A0 and U+200B are not printable.
    default: return false;
  }
}

std::string quote(std::string_view s, Escape escape) {
  std::string out;
  out.reserve(s.size() + 2);
  out += '"';
  if (escape == Escape::Nothing) {
    for (char c : s) {
      // Going by bytes cannot split a character: in UTF-8 no byte of a longer sequence equals a
      // quote or a backslash.
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    out += '"';
    return out;
  }
  size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      if (c == '"' || c == '\\') {
        out += '\\';
        out += static_cast<char>(c);
      } else if (isAsciiControl(c)) {
        asciiControl(out, c);
      } else {
        out += static_cast<char>(c);
      }
      continue;
    }
    size_t n = 0;
    int32_t cp = base::decodeRune(s.substr(i), &n);
    if (cp < 0) {
      out += "\\x";
      hex(out, c, 2);
      // Only one byte is passed over, so the next is tried afresh: the cut-off E2 82 becomes
      // \xe2\x82.
      i += 1;
      continue;
    }
    if (isPrintable(static_cast<char32_t>(cp))) {
      out.append(s.substr(i, n));
    } else {
      codePoint(out, static_cast<uint32_t>(cp));
    }
    i += n;
  }
  out += '"';
  return out;
}

void appendControlsEscaped(std::string& out, std::string_view s, Controls keep) {
  const bool keepLines = keep == Controls::KeepLines;
  size_t i = 0;
  while (i < s.size()) {
    // Runs of plain ASCII are copied whole.
    size_t run = i;
    while (run < s.size()) {
      auto c = static_cast<unsigned char>(s[run]);
      // A kept line feed or tab counts as plain here, so an ASCII byte that stops the run is
      // always one to escape.
      if (c >= 0x80 || (isAsciiControl(c) && !(keepLines && (c == '\n' || c == '\t')))) break;
      ++run;
    }
    out.append(s.substr(i, run - i));
    i = run;
    if (i == s.size()) break;
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      asciiControl(out, c);
      ++i;
      continue;
    }
    size_t n = 0;
    int32_t cp = base::decodeRune(s.substr(i), &n);
    if (cp < 0) {
      // A stray byte 0x80..0x9F is a C1 control to a terminal that does not
      // read UTF-8; other stray bytes are left for the terminal to show.
      if (c <= 0x9f) {
        out += "\\x";
        hex(out, c, 2);
      } else {
        out += static_cast<char>(c);
      }
      ++i;
      continue;
    }
    if (cp <= 0x9f) {
      codePoint(out, static_cast<uint32_t>(cp));
    } else {
      out.append(s.substr(i, n));
    }
    i += n;
  }
}

void appendJsonString(std::string& out, std::string_view s, JsonDel del) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  // The bytes must be unsigned: as negative chars, those from 0x80 up would pass the `c < 0x20`
  // test and be escaped.
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || (c == 0x7f && del == JsonDel::Escape)) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0xf];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

}  // namespace tarnwick
}  // namespace base
