/*
 * Turns the raw source of template literals into the text they stand for, and checks the spelling
 * of numbers. Both unescape functions copy plain stretches whole, stop at a byte that may start an
 * escape and hand "$" and "%" to templateEscape; the quoted form also reads backslashes. Results
 * are appended, so a caller can build one value from several runs. A bad escape is reported, its
 * source text is kept in the value, and reading goes on.
 */
#include "hcl/syntax/literal.h"

#include <cstdio>

#include "base/quote.h"
#include "base/unicode.h"

namespace hcl::syntax {

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Copies `raw` from `i`, turning "$${" into "${" and "%%{" into "%{".
// Returns the bytes taken.
size_t templateEscape(std::string_view raw, size_t i, std::string& out) {
  char c = raw[i];
  // Three bytes must be left for an escape. In "$$${" the first "$" is copied alone, as the third
  // byte is not a brace, and the next call turns the remaining "$${" into "${", giving "$${" in
  // all.
  if ((c == '$' || c == '%') && i + 2 < raw.size() && raw[i + 1] == c && raw[i + 2] == '{') {
    out += c;
    out += '{';
    return 3;
  }
  out += c;
  return 1;
}

}  // namespace

void unescapeQuoted(std::string_view raw, uint32_t offset, std::string& out, std::vector<LiteralProblem>& problems) {
  size_t i = 0;
  while (i < raw.size()) {
    // Copy the plain stretch in one go.
    size_t j = i;
    while (j < raw.size() && raw[j] != '\\' && raw[j] != '$' && raw[j] != '%') ++j;
    out.append(raw.substr(i, j - i));
    i = j;
    if (i >= raw.size()) break;
    if (raw[i] != '\\') {
      i += templateEscape(raw, i, out);
      continue;
    }
    // Turns positions in `raw` into source offsets: with `offset` 100, bytes 4 to 6 of the run
    // become 104 to 106.
    auto at = [&](size_t from, size_t to) {
      return Span{offset + static_cast<uint32_t>(from), offset + static_cast<uint32_t>(to)};
    };
    if (i + 1 >= raw.size()) {
      problems.push_back({at(i, i + 1), "Backslash must be followed by an escape sequence selector character."});
      out += '\\';
      ++i;
      continue;
    }
    char sel = raw[i + 1];
    switch (sel) {
      case 'n':
        out += '\n';
        i += 2;
        continue;
      case 'r':
        out += '\r';
        i += 2;
        continue;
      case 't':
        out += '\t';
        i += 2;
        continue;
      case '"':
        out += '"';
        i += 2;
        continue;
      case '\\':
        out += '\\';
        i += 2;
        continue;
      case 'u':
      case 'U': {
        size_t want = sel == 'u' ? 4 : 8;
        size_t k = i + 2;
        while (k < raw.size() && k < i + 2 + want && hexValue(raw[k]) >= 0) ++k;
        if (k - (i + 2) < want) {
          problems.push_back({at(i, k), sel == 'u'
                                            ? "The \\u escape sequence must be followed by four hexadecimal digits."
                                            : "The \\U escape sequence must be followed by eight hexadecimal digits."});
          out.append(raw.substr(i, k - i));
          i = k;
          continue;
        }
        // Eight hex digits can exceed the 32-bit range; keep it as unsigned.
        uint32_t value = 0;
        for (size_t d = i + 2; d < k; ++d) value = value * 16 + static_cast<uint32_t>(hexValue(raw[d]));
        if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
          char buf[64];
          std::snprintf(buf, sizeof buf, "Cannot encode character U+%04x in UTF-8.", value);
          problems.push_back({at(i, k), buf});
          out.append(raw.substr(i, k - i));
        } else {
          base::appendRune(out, static_cast<int32_t>(value));
        }
        i = k;
        continue;
      }
      default: {
        // A symbol outside ASCII is taken as a whole rune, so that the message does not quote a
        // part of it; if it does not decode, one byte is taken.
        size_t len = 1;
        if (static_cast<unsigned char>(sel) >= 0x80 && base::decodeRune(raw.substr(i + 1), &len) < 0) len = 1;
        std::string_view symbol = raw.substr(i + 1, len);
        problems.push_back(
            {at(i, i + 1 + len), "The symbol " + base::quote(symbol) + " is not a valid escape sequence selector."});
        out.append(raw.substr(i, 1 + len));
        i += 1 + len;
        continue;
      }
    }
  }
}

// A backslash is ordinary text here, so nothing can be malformed and there is no list of problems
// to fill.
void unescapeHeredoc(std::string_view raw, std::string& out) {
  size_t i = 0;
  while (i < raw.size()) {
    size_t j = i;
    while (j < raw.size() && raw[j] != '$' && raw[j] != '%') ++j;
    out.append(raw.substr(i, j - i));
    i = j;
    if (i < raw.size()) i += templateEscape(raw, i, out);
  }
}

// Each part that is begun needs a digit, and no sign may lead: "1.5e-3" passes, while "1.", ".5",
// "2e+" and "-1" fail.
bool validNumber(std::string_view t) {
  size_t i = 0;
  auto digits = [&] {
    size_t from = i;
    while (i < t.size() && isDigit(t[i])) ++i;
    return i > from;
  };
  if (!digits()) return false;
  if (i < t.size() && t[i] == '.') {
    ++i;
    if (!digits()) return false;
  }
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    if (!digits()) return false;
  }
  return i == t.size();
}

}  // namespace hcl::syntax
