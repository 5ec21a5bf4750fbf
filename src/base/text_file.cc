/*
 * Turns away text whose first two bytes or a NUL byte show UTF-16; other malformed UTF-8 still
 * passes.
 */
#include "base/text_file.h"

namespace base {
inline namespace tarnwick {

Status requireUtf8Text(std::string_view path, std::string_view data) {
  std::string why;
  if (data.size() >= 2 && ((data[0] == '\xFF' && data[1] == '\xFE') || (data[0] == '\xFE' && data[1] == '\xFF'))) {
    why = "it starts with a UTF-16 byte-order mark";
  } else if (auto nul = data.find('\0'); nul != std::string_view::npos) {
    // The index is zero-based, so "a\0" is reported as byte 2.
    why = "byte " + std::to_string(nul + 1) + " is a NUL byte, as in UTF-16 text";
  } else {
    return Status::Ok();
  }
  return Fail(Error(std::string(path) + " is not UTF-8 text: " + why + "; save it as UTF-8"));
}

}  // namespace tarnwick
}  // namespace base
