#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"

namespace settings {

// A 16-byte identifier. Its text form is 36 characters: lower-case
// hexadecimal digits in groups of 8, 4, 4, 4 and 12 joined by "-".
struct UUID {
  std::array<uint8_t, 16> bytes{};

  std::string String() const;
  bool operator==(const UUID&) const = default;
};

// Reads a UUID from 32 hexadecimal digits, the 36-character form, that form
// between "{" and "}", or "urn:uuid:" followed by either of the first two;
// digits of either case. Version and variant bits are not examined.
base::Result<UUID> ParseUUID(std::string_view text);

}  // namespace settings
