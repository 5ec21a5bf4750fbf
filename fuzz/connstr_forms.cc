/*
 * Reads connection strings back into their parts without calling the builders. One reader walks
 * semicolon-separated pairs and undoes brace quoting; the other cuts a URL from left to right at
 * its delimiters. The URL pieces are percent-decoded only after the cut, so an encoded delimiter
 * stays data. Both give up with nothing at the first departure from the form and keep no state
 * between calls.
 */
#include "connstr_forms.h"

#include <algorithm>

namespace fuzzforms {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

// Gives -1 for a non-digit, which decode tests by sign; 'b' and 'B' both give 11.
int hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> decode(std::string_view s, bool plusIsSpace) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%') {
      // Both digits must lie inside the text: at i = 0, "%41" (size 3) passes and "%4" (size 2) is
      // refused.
      if (i + 2 >= s.size()) return std::nullopt;
      const int hi = hex(s[i + 1]);
      const int lo = hex(s[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      out.push_back(static_cast<char>(hi * 16 + lo));
      i += 2;
    } else if (s[i] == '+' && plusIsSpace) {
      out.push_back(' ');
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

}  // namespace

std::optional<std::vector<std::pair<std::string, std::string>>> odbcPairs(std::string_view s) {
  std::vector<std::pair<std::string, std::string>> pairs;
  size_t i = 0;
  while (true) {
    while (i < s.size() && isSpace(s[i])) ++i;
    // The only successful exit: blank text gives an empty list, and "A=1;" gives one pair.
    if (i == s.size()) return pairs;
    const size_t eq = s.find('=', i);
    if (eq == std::string_view::npos) return std::nullopt;
    std::string key(trim(s.substr(i, eq - i)));
    // An empty pair between separators surfaces here: in "A=1;;B=2" the second key would read
    // ";B".
    if (key.empty() || key.find_first_of(";{}") != std::string::npos) return std::nullopt;
    i = eq + 1;
    while (i < s.size() && isSpace(s[i])) ++i;
    std::string value;
    if (i < s.size() && s[i] == '{') {
      // Braced: up to the first "}" that is not doubled.
      ++i;
      while (true) {
        if (i == s.size()) return std::nullopt;
        if (s[i] == '}') {
          // Looks ahead before treating the brace as the end, so "{a}}b}" yields a}b.
          if (i + 1 < s.size() && s[i + 1] == '}') {
            value.push_back('}');
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        value.push_back(s[i++]);
      }
      while (i < s.size() && isSpace(s[i])) ++i;
      if (i < s.size() && s[i] != ';') return std::nullopt;
    } else {
      const size_t end = std::min(s.find(';', i), s.size());
      const std::string_view raw = trim(s.substr(i, end - i));
      // A value holding a brace is accepted only in the braced form above.
      if (raw.find_first_of("{}") != std::string_view::npos) return std::nullopt;
      value = std::string(raw);
      i = end;
    }
    pairs.emplace_back(std::move(key), std::move(value));
    if (i < s.size()) ++i;  // the ";"
  }
}

std::optional<UrlParts> urlParts(std::string_view s) {
  for (char c : s) {
    // Where char is signed, bytes above 0x7f are negative and fail the first test; where it is
    // unsigned, they fail the second.
    if (c < 0x21 || c > 0x7e || c == '#') return std::nullopt;
  }
  UrlParts u;
  const size_t colon = s.find(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  u.scheme = std::string(s.substr(0, colon));
  if (u.scheme.find_first_of("/?") != std::string::npos) return std::nullopt;
  s.remove_prefix(colon + 1);
  if (s.substr(0, 2) != "//") return std::nullopt;
  s.remove_prefix(2);
  // Cutting the authority off first keeps an "@" in the path or query from being taken for user
  // info.
  const size_t authorityEnd = std::min(s.find_first_of("/?"), s.size());
  std::string_view authority = s.substr(0, authorityEnd);
  s.remove_prefix(authorityEnd);
  if (const size_t at = authority.find('@'); at != std::string_view::npos) {
    std::string_view info = authority.substr(0, at);
    authority.remove_prefix(at + 1);
    if (authority.find('@') != std::string_view::npos) return std::nullopt;
    u.hasUserInfo = true;
    // Only the first ":" separates, so "a:b:c" gives the password "b:c"; without one, the whole
    // text is the user.
    const size_t sep = info.find(':');
    auto user = decode(info.substr(0, sep), false);
    auto password = decode(sep == std::string_view::npos ? std::string_view() : info.substr(sep + 1), false);
    if (!user || !password) return std::nullopt;
    u.user = std::move(*user);
    u.password = std::move(*password);
  }
  auto host = decode(authority, false);
  if (!host) return std::nullopt;
  u.host = std::move(*host);
  const size_t pathEnd = std::min(s.find('?'), s.size());
  auto path = decode(s.substr(0, pathEnd), false);
  if (!path) return std::nullopt;
  u.path = std::move(*path);
  if (pathEnd == s.size()) return u;
  std::string_view query = s.substr(pathEnd + 1);
  while (true) {
    const size_t amp = std::min(query.find('&'), query.size());
    std::string_view pair = query.substr(0, amp);
    const size_t eq = pair.find('=');
    // A bare "?" or a trailing "&" leaves an empty pair, which is refused here.
    if (eq == std::string_view::npos) return std::nullopt;
    auto key = decode(pair.substr(0, eq), true);
    auto value = decode(pair.substr(eq + 1), true);
    if (!key || !value) return std::nullopt;
    u.query.emplace_back(std::move(*key), std::move(*value));
    if (amp == query.size()) return u;
    query.remove_prefix(amp + 1);
  }
}

}  // namespace fuzzforms
