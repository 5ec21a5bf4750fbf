#pragma once

#include <string>
#include <string_view>

// Turning file-system names and load texts into the report's texts.
namespace report {

// `s` as valid UTF-8: every byte that is not part of a valid sequence
// becomes U+FFFD, so no output ever holds raw invalid bytes.
std::string validText(std::string_view s);

// The name the linted folder `root` is shown under: its last name after
// resolving it against `cwd` ("." and ".." applied), or empty for a root
// folder of the file system.
std::string rootName(std::string_view root, std::string_view cwd);

// `path`, found below `root` by the load, as the report shows it: `name`,
// then the names below `root`, joined by "/".
std::string relativePath(std::string_view root, std::string_view name, std::string_view path);

}  // namespace report
