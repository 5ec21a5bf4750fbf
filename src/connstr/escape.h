#pragma once

#include <string>
#include <string_view>

namespace connstr {

// The parts of a URL, each with its own set of bytes kept as they are.
enum class UrlPart { Query, UserInfo, Host, Path };

// Percent-encodes `s` for `part`: every byte outside the part's kept set
// becomes "%" and two upper-case hexadecimal digits; a space becomes "+" in
// the query and "%20" elsewhere. Non-ASCII text is escaped byte by byte.
std::string escape(std::string_view s, UrlPart part);

}  // namespace connstr
