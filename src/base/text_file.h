#pragma once

#include <string>
#include <string_view>

#include "base/result.h"

namespace base {
inline namespace tarnwick {

// Refuses the bytes of a text file that was saved as UTF-16 (or UTF-32)
// instead of UTF-8: a UTF-16 byte-order mark at the start, or a NUL byte,
// which no hand-written text holds. The error names the file and says what
// to do: "<path> is not UTF-8 text: it starts with a UTF-16 byte-order mark;
// save it as UTF-8".
Status requireUtf8Text(std::string_view path, std::string_view data);

// The UTF-8 byte-order mark EF BB BF.
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

}  // namespace tarnwick
}  // namespace base
