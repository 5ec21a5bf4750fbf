#pragma once

#include <string>
#include <string_view>

// Turning file-system names and load texts into the report's texts.
namespace report {

// `s` as valid UTF-8: every byte that is not part of a valid sequence
// becomes U+FFFD, so no output ever holds raw invalid bytes.
std::string validText(std::string_view s);

// `path` (as a load found it) as a report shows it, with "/" between names:
// relative to the working directory `cwd` when it lies below it ("." for
// `cwd` itself), absolute otherwise; "." and ".." are applied. With an
// empty `cwd` a relative `path` is shown as it is.
std::string shownPath(std::string_view path, std::string_view cwd);

}  // namespace report
