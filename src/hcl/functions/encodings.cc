/*
 * Provides jsonencode, jsondecode, base64encode and base64decode. The JSON pair delegates to the
 * helpers shared through json.h, while base64 is coded here, both directions using one alphabet
 * string. Decoding checks the shape of the text first and then that the bytes form valid UTF-8,
 * since the result is returned as a string value.
 */
#include <string>
#include <vector>

#include "base/unicode.h"
#include "hcl/functions/format.h"
#include "hcl/functions/json.h"
#include "hcl/functions/library.h"
#include "hcl/functions/support.h"

namespace hcl::functions {

using detail::fail;

namespace {

// A character's position is its 6-bit value, so the order must not change; encoding indexes the
// string and decoding searches it.
constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Three bytes become four characters, so "Man" gives "TWFu".
std::string base64(std::string_view in) {
  std::string out;
  size_t i = 0;
  // Written as i + 2 < size because size - 2 would wrap around for inputs shorter than two bytes.
  for (; i + 2 < in.size(); i += 3) {
    // The cast to unsigned char keeps bytes above 127 from being sign-extended over the
    // neighbouring bits.
    uint32_t v = static_cast<uint32_t>(static_cast<unsigned char>(in[i])) << 16 |
                 static_cast<uint32_t>(static_cast<unsigned char>(in[i + 1])) << 8 |
                 static_cast<unsigned char>(in[i + 2]);
    for (int shift = 18; shift >= 0; shift -= 6) out += kAlphabet[(v >> shift) & 63];
  }
  // One or two bytes remain; the missing bits are zero and '=' fills the group: "M" gives "TQ=="
  // and "Ma" gives "TWE=".
  if (i < in.size()) {
    uint32_t v = static_cast<uint32_t>(static_cast<unsigned char>(in[i])) << 16;
    if (i + 1 < in.size()) v |= static_cast<uint32_t>(static_cast<unsigned char>(in[i + 1])) << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += i + 1 < in.size() ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// Padded standard base64; nullopt when `in` is not that.
std::optional<std::string> unbase64(std::string_view in) {
  if (in.size() % 4 != 0) return std::nullopt;
  std::string out;
  for (size_t i = 0; i < in.size(); i += 4) {
    uint32_t v = 0;
    int pads = 0;
    for (size_t j = 0; j < 4; ++j) {
      char c = in[i + j];
      size_t d = kAlphabet.find(c);
      // Padding is accepted only as the third or fourth character of the last group. Once a pad is
      // seen, an ordinary character after it is refused by the next branch.
      if (c == '=' && i + 4 == in.size() && j >= 2) {
        ++pads;
        d = 0;
      } else if (d == std::string_view::npos || pads) {
        return std::nullopt;
      }
      v = v << 6 | static_cast<uint32_t>(d);
    }
    // The 24 bits hold three bytes less one for each pad: "TQ==" has two pads and yields just "M".
    out += static_cast<char>(v >> 16);
    if (pads < 2) out += static_cast<char>((v >> 8) & 255);
    if (pads < 1) out += static_cast<char>(v & 255);
  }
  return out;
}

}  // namespace

Set encodings() {
  Set s;
  s["jsonencode"] = Function(
      {detail::nullable(Param("val"))}, {},
      [](const std::vector<Value>& a) -> hcl::Result<Value> { return Value::string(detail::jsonText(a[0])); },
      Type::string());
  // No result type is declared, because it depends on the decoded text.
  s["jsondecode"] = Function({{"str", Type::string()}}, {}, [](const std::vector<Value>& a) -> hcl::Result<Value> {
    return detail::jsonValue(a[0].asString());
  });
  s["base64encode"] = Function(
      {{"str", Type::string()}}, {},
      [](const std::vector<Value>& a) -> hcl::Result<Value> { return Value::string(base64(a[0].asString())); },
      Type::string());
  s["base64decode"] = Function(
      {{"str", Type::string()}}, {},
      [](const std::vector<Value>& a) -> hcl::Result<Value> {
        auto bytes = unbase64(a[0].asString());
        if (!bytes) return fail("failed to decode base64 data " + detail::quoted(a[0].asString()));
        if (!base::validUtf8(*bytes)) return fail("the result of decoding the provided string is not valid UTF-8");
        return Value::string(std::move(*bytes));
      },
      Type::string());
  return s;
}

}  // namespace hcl::functions
