// UUID text forms: whatever is accepted prints as the 36-character form,
// and every accepted form of that identifier reads back to it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "check.h"
#include "settings/uuid.h"

namespace {

bool canonical(const std::string& s) {
  if (s.size() != 36) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    const char c = s[i];
    if (dash != (c == '-')) return false;
    if (!dash && !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

std::string withoutDashes(std::string s) {
  std::erase(s, '-');
  return s;
}

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto parsed = settings::ParseUUID(text);
  if (parsed.ok()) FUZZ_CHECK(canonical(parsed->String()), parsed->String());

  // The first 16 bytes as an identifier, through each form.
  settings::UUID id;
  for (size_t i = 0; i < id.bytes.size() && i < size; ++i) id.bytes[i] = data[i];
  const std::string s = id.String();
  FUZZ_CHECK(canonical(s), s);
  for (const std::string& form :
       {s, upper(s), withoutDashes(s), "{" + s + "}", "urn:uuid:" + s, "urn:uuid:" + withoutDashes(upper(s))}) {
    auto back = settings::ParseUUID(form);
    FUZZ_CHECK(back.ok() && *back == id, form);
  }
  return 0;
}
