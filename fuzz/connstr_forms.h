#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Independent readers of the two connection-string forms, used to hold the
// builders to their promises: each reads a string back into its parts the
// way a driver manager or a generic URL parser would.
namespace fuzzforms {

// "Key=value; Key={va;lue}}x}; ...": keys and values in order, values
// unbraced and unescaped. Nothing when the text is not a well-formed
// sequence of pairs.
std::optional<std::vector<std::pair<std::string, std::string>>> odbcPairs(std::string_view s);

// A URL split by the generic grammar (scheme ":" "//" authority path
// ["?" query]) with every part percent-decoded.
struct UrlParts {
  std::string scheme;
  bool hasUserInfo = false;
  std::string user;
  std::string password;
  std::string host;  // with ":port" when there is one
  std::string path;
  std::vector<std::pair<std::string, std::string>> query;  // "+" read as a space
};

// Nothing when the text is not such a URL: a byte outside printable ASCII,
// a "%" not followed by two hexadecimal digits, a fragment, or a second "@".
std::optional<UrlParts> urlParts(std::string_view s);

}  // namespace fuzzforms
