#include "hcl/write/quote.h"

#include <utf8proc.h>

#include "base/unicode.h"

namespace hcl::write {

namespace {

constexpr int32_t kReplacement = 0xFFFD;

// Letters, marks, numbers, punctuation and symbols, plus the ASCII space.
// Every other character (controls, other spaces, separators, format,
// private-use, surrogates, unassigned) is written as an escape.
bool printable(int32_t cp) {
  if (cp < 0x80) return cp >= 0x20 && cp < 0x7F;
  auto cat = utf8proc_category(cp);
  return cat >= UTF8PROC_CATEGORY_LU && cat <= UTF8PROC_CATEGORY_SO;
}

void appendHex(std::string& out, uint32_t v, int digits) {
  static constexpr char kDigits[] = "0123456789abcdef";
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out.push_back(kDigits[(v >> shift) & 0xF]);
}

// Printable ASCII that is copied as it stands.
bool plainAscii(char c) { return c >= 0x20 && c < 0x7F && c != '\\' && c != '"' && c != '$' && c != '%'; }

bool isAscii(std::string_view s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

std::string normalText(std::string_view s) {
  if (isAscii(s)) return std::string(s);  // ASCII is valid and already in NFC
  std::string valid;
  valid.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    size_t n = 1;
    int32_t cp = base::decodeRune(s.substr(i), &n);
    if (cp < 0) {
      base::appendRune(valid, kReplacement);
    } else {
      valid.append(s.substr(i, n));
    }
    i += n;
  }
  return base::nfc(valid);
}

void appendQuoted(std::string& out, std::string_view s) {
  // Most texts need neither normalising nor escaping: one pass tells.
  size_t plain = 0;
  while (plain < s.size() && plainAscii(s[plain])) ++plain;
  if (plain == s.size()) {
    out.push_back('"');
    out.append(s);
    out.push_back('"');
    return;
  }
  std::string normal;
  std::string_view text = s;
  if (!isAscii(s)) {
    normal = normalText(s);
    text = normal;
  }
  out.push_back('"');
  size_t i = 0;
  while (i < text.size()) {
    // Copy the longest run of characters that need no attention at once.
    size_t j = i;
    while (j < text.size() && plainAscii(text[j])) ++j;
    out.append(text.substr(i, j - i));
    i = j;
    if (i == text.size()) break;
    const char c = text[i];
    const bool beforeBrace = i + 1 < text.size() && text[i + 1] == '{';
    switch (c) {
      case '\\':
        out += "\\\\";
        ++i;
        continue;
      case '"':
        out += "\\\"";
        ++i;
        continue;
      case '\n':
        out += "\\n";
        ++i;
        continue;
      case '\r':
        out += "\\r";
        ++i;
        continue;
      case '\t':
        out += "\\t";
        ++i;
        continue;
      case '$':
      case '%':
        // "${" and "%{" would open a template sequence; doubling the
        // introducer makes the reader take it literally.
        out.push_back(c);
        if (beforeBrace) out.push_back(c);
        ++i;
        continue;
      default: break;
    }
    size_t n = 1;
    int32_t cp =
        static_cast<unsigned char>(c) < 0x80 ? static_cast<unsigned char>(c) : base::decodeRune(text.substr(i), &n);
    if (cp < 0) {
      // Unreachable after normalText; kept so a fault there cannot leak bytes.
      base::appendRune(out, kReplacement);
    } else if (printable(cp)) {
      out.append(text.substr(i, n));
    } else if (cp <= 0xFFFF) {
      out += "\\u";
      appendHex(out, static_cast<uint32_t>(cp), 4);
    } else {
      out += "\\U";
      appendHex(out, static_cast<uint32_t>(cp), 8);
    }
    i += n;
  }
  out.push_back('"');
}

std::string quotedString(std::string_view s) {
  std::string out;
  appendQuoted(out, s);
  return out;
}

}  // namespace hcl::write
