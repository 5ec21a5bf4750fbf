#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lsp {

// The path a "file:" URI names, in the platform's form (on Windows,
// "file:///c:/a%20b" is "c:\a b"); nothing for another scheme.
std::optional<std::string> pathOf(std::string_view uri);

// The "file:" URI of a full path, with every byte outside the unreserved
// set (and "/") percent-encoded.
std::string uriOf(std::string_view path);

}  // namespace lsp
