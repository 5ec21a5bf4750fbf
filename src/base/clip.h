#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace base {
inline namespace tarnwick {

// How many characters of a value an error line shows.
inline constexpr size_t kShownChars = 40;

// `text` as it stands when it holds at most `limit` characters (code
// points; a byte that is not UTF-8 counts as one); otherwise its first
// `limit` characters.
std::string_view clipText(std::string_view text, size_t limit = kShownChars);

// What follows a clipped value in a message: "" when `text` was not cut,
// else "… (N characters)" with N the whole text's count.
std::string clipMarker(std::string_view text, size_t limit = kShownChars);

// clipText and then clipMarker: for values shown bare.
std::string clipped(std::string_view text, size_t limit = kShownChars);

}  // namespace tarnwick
}  // namespace base
