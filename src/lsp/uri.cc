/*
 * Converts between file URIs and native paths, one byte at a time. pathOf drops the scheme and the
 * authority, decodes escapes, then adapts slashes and drive letters where the separator is a
 * backslash. uriOf goes the other way, and neither function touches the disk.
 */
#include "lsp/uri.h"

#include <charconv>

#include "platform/fs.h"

namespace lsp {

namespace {

// The byte of a "%XX" escape at the start of `s`.
std::optional<char> escaped(std::string_view s) {
  unsigned value = 0;
  if (s.size() < 3 || s[0] != '%') return std::nullopt;
  auto [end, ec] = std::from_chars(s.data() + 1, s.data() + 3, value, 16);
  // Parsing stops at the first non-hex character, so "%4g" ends early and is refused; pathOf then
  // keeps its percent sign as it stands.
  if (ec != std::errc() || end != s.data() + 3) return std::nullopt;
  return static_cast<char>(value);
}

bool driveLetter(std::string_view s) {
  return s.size() >= 2 && ((s[0] >= 'a' && s[0] <= 'z') || (s[0] >= 'A' && s[0] <= 'Z')) && s[1] == ':';
}

}  // namespace

std::optional<std::string> pathOf(std::string_view uri) {
  constexpr std::string_view kScheme = "file://";
  if (uri.substr(0, kScheme.size()) != kScheme) return std::nullopt;
  std::string_view rest = uri.substr(kScheme.size());
  size_t slash = rest.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  rest = rest.substr(slash);  // the authority (a host name) is dropped
  std::string path;
  for (size_t i = 0; i < rest.size(); ++i) {
    if (auto byte = escaped(rest.substr(i))) {
      path.push_back(*byte);
      i += 2;
    } else {
      path.push_back(rest[i]);
    }
  }
  if (platform::separator() == '\\') {
    // The path starts with the slash found above, so substr(1) cannot throw.
    if (driveLetter(std::string_view(path).substr(1))) path.erase(0, 1);
    for (auto& c : path) {
      if (c == '/') c = '\\';
    }
  }
  return path;
}

std::string uriOf(std::string_view path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out = "file://";
  // A drive path brings no leading slash, so one is added to end the empty authority.
  if (path.empty() || (path[0] != '/' && path[0] != '\\')) out.push_back('/');
  for (char ch : path) {
    // Unsigned, so that bytes from 0x80 up index kHex with 8 to 15, not a negative number.
    auto c = static_cast<unsigned char>(ch);
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
                 c == '_' || c == '~' || c == '/' || c == ':';
    if (c == '\\' && platform::separator() == '\\') {
      out.push_back('/');
    } else if (plain) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

}  // namespace lsp
