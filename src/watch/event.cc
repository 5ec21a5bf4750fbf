#include "watch/event.h"

#include <utf8proc.h>

#include "base/unicode.h"

namespace watch {

namespace {

// Printable means a letter, mark, number, punctuation or symbol, or the
// ASCII blank; every other space and every control or format character is
// escaped so the logged name shows exactly which bytes the file name holds.
bool printable(int32_t cp) {
  if (cp < 0x80) return cp >= 0x20 && cp < 0x7f;
  switch (utf8proc_category(cp)) {
    case UTF8PROC_CATEGORY_LU: case UTF8PROC_CATEGORY_LL: case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM: case UTF8PROC_CATEGORY_LO:
    case UTF8PROC_CATEGORY_MN: case UTF8PROC_CATEGORY_MC: case UTF8PROC_CATEGORY_ME:
    case UTF8PROC_CATEGORY_ND: case UTF8PROC_CATEGORY_NL: case UTF8PROC_CATEGORY_NO:
    case UTF8PROC_CATEGORY_PC: case UTF8PROC_CATEGORY_PD: case UTF8PROC_CATEGORY_PS:
    case UTF8PROC_CATEGORY_PE: case UTF8PROC_CATEGORY_PI: case UTF8PROC_CATEGORY_PF:
    case UTF8PROC_CATEGORY_PO:
    case UTF8PROC_CATEGORY_SM: case UTF8PROC_CATEGORY_SC: case UTF8PROC_CATEGORY_SK:
    case UTF8PROC_CATEGORY_SO:
      return true;
    default:
      return false;
  }
}

void appendHex(std::string& out, uint32_t v, int digits) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (int i = digits - 1; i >= 0; --i) out += kHex[(v >> (4 * i)) & 0xf];
}

}  // namespace

std::string_view opName(Op op) {
  switch (op) {
    case Op::Create: return "CREATE";
    case Op::Write: return "WRITE";
    case Op::Remove: return "REMOVE";
    case Op::Rename: return "RENAME";
    case Op::Chmod: return "CHMOD";
    case Op::Move: return "MOVE";
  }
  return "?";
}

std::string quote(std::string_view s) {
  std::string out = "\"";
  size_t i = 0;
  while (i < s.size()) {
    size_t len = 1;
    int32_t cp = base::decodeRune(s.substr(i), &len);
    if (cp < 0) {
      out += "\\x";
      appendHex(out, static_cast<unsigned char>(s[i]), 2);
    } else if (cp == '"' || cp == '\\') {
      out += '\\';
      out += static_cast<char>(cp);
    } else if (printable(cp)) {
      out.append(s.substr(i, len));
    } else {
      switch (cp) {
        case '\a': out += "\\a"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\v': out += "\\v"; break;
        default:
          if (cp < 0x20 || cp == 0x7f) {
            out += "\\x";
            appendHex(out, static_cast<uint32_t>(cp), 2);
          } else if (cp < 0x10000) {
            out += "\\u";
            appendHex(out, static_cast<uint32_t>(cp), 4);
          } else {
            out += "\\U";
            appendHex(out, static_cast<uint32_t>(cp), 8);
          }
      }
    }
    i += len;
  }
  out += '"';
  return out;
}

std::string eventText(const Event& e) {
  std::string out = e.facts.isDir ? "DIRECTORY " : "FILE ";
  out += quote(e.facts.name);
  out += ' ';
  out += opName(e.op);
  out += " [";
  out += e.path;
  out += ']';
  return out;
}

}  // namespace watch
