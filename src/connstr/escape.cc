/*
 * Escapes text for one part of a URL, byte by byte: a byte passes when it is unreserved or in the
 * part's extraKept set, and otherwise turns into its escape.
 */
#include "connstr/escape.h"

namespace connstr {
namespace {

bool unreserved(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

// The bytes each part keeps beyond the unreserved ones.
std::string_view extraKept(UrlPart part) {
  switch (part) {
    case UrlPart::Query: return "";
    case UrlPart::UserInfo: return "$&+,;=";
    case UrlPart::Host: return "!$&'()*+,;=:[]<>\"";
    case UrlPart::Path: return "$&+,/:;=@";
  }
  return "";
}

}  // namespace

std::string escape(std::string_view s, UrlPart part) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const std::string_view extra = extraKept(part);
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    if (unreserved(c) || extra.find(c) != std::string_view::npos) {
      out += c;
    } else if (c == ' ' && part == UrlPart::Query) {
      out += '+';
    } else {
      // Without the cast a signed char could be negative and index outside kHex; 0xE9 must count
      // as 233, giving 14 and 9, so "%E9".
      const auto b = static_cast<unsigned char>(c);
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 0x0F];
    }
  }
  return out;
}

}  // namespace connstr
