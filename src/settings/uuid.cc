#include "settings/uuid.h"

#include <cstdio>

#include "base/clip.h"

namespace settings {

namespace {

constexpr std::string_view kURN = "urn:uuid:";

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "hex: invalid byte: U+0067 'g'": the offending byte as a code point, with
// the character itself when it is printable ASCII.
base::Error invalidByte(char c) {
  auto b = static_cast<unsigned char>(c);
  char buf[40];
  if (b >= 0x20 && b < 0x7f) {
    std::snprintf(buf, sizeof buf, "hex: invalid byte: U+%04X '%c'", b, b);
  } else {
    std::snprintf(buf, sizeof buf, "hex: invalid byte: U+%04X", b);
  }
  return base::Error(buf);
}

// 32 hexadecimal digits, taken in pairs.
base::Result<UUID> fromDigits(std::string_view digits) {
  UUID u;
  for (size_t i = 0; i < 16; ++i) {
    int hi = hexValue(digits[2 * i]);
    if (hi < 0) return base::Fail(invalidByte(digits[2 * i]));
    int lo = hexValue(digits[2 * i + 1]);
    if (lo < 0) return base::Fail(invalidByte(digits[2 * i + 1]));
    u.bytes[i] = static_cast<uint8_t>(hi << 4 | lo);
  }
  return u;
}

base::Result<UUID> fromCanonical(std::string_view t) {
  if (t[8] != '-' || t[13] != '-' || t[18] != '-' || t[23] != '-')
    return base::Fail(base::Error("uuid: incorrect UUID format " + std::string(t)));
  std::string digits;
  digits.reserve(32);
  for (size_t i = 0; i < t.size(); ++i) {
    if (i != 8 && i != 13 && i != 18 && i != 23) digits += t[i];
  }
  return fromDigits(digits);
}

}  // namespace

std::string UUID::String() const {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 0xf];
  }
  return out;
}

base::Result<UUID> ParseUUID(std::string_view text) {
  switch (text.size()) {
    case 32: return fromDigits(text);
    case 36: return fromCanonical(text);
    case 38:
      if (text.front() != '{' || text.back() != '}')
        return base::Fail(base::Error("uuid: incorrect UUID format " + std::string(text)));
      return fromCanonical(text.substr(1, 36));
    case 41:
    case 45:
      if (text.substr(0, kURN.size()) != kURN)
        return base::Fail(base::Error("uuid: incorrect UUID format: " + std::string(text)));
      text.remove_prefix(kURN.size());
      return text.size() == 32 ? fromDigits(text) : fromCanonical(text);
    default: return base::Fail(base::Error("uuid: incorrect UUID length: " + base::clipped(text)));
  }
}

}  // namespace settings
