#include "sql/url.h"

#include <charconv>
#include <set>

namespace sql {

namespace {

base::Error refused(std::string message) { return base::Error(std::move(message)); }

// Gives 0 to 15, or -1 for a character that is no hex digit, which unescape turns into a refusal.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Undoes percent-encoding; in query parts a "+" stands for a space.
bool unescape(std::string_view in, bool plusIsSpace, std::string& out) {
  // `out` is cleared before `in` is read, so `in` must not be a view of `out`. After a false
  // return `out` holds only the part decoded so far.
  out.clear();
  for (size_t i = 0; i < in.size(); ++i) {
    char c = in[i];
    if (c == '%') {
      // Both digits must lie inside the text: in "%4" i is 0 and 0 + 2 >= 2 refuses it, while
      // "%41" has size 3 and passes.
      if (i + 2 >= in.size()) return false;
      int hi = hexValue(in[i + 1]);
      int lo = hexValue(in[i + 2]);
      if (hi < 0 || lo < 0) return false;
      out.push_back(static_cast<char>(hi * 16 + lo));
      i += 2;
    } else if (c == '+' && plusIsSpace) {
      out.push_back(' ');
    } else {
      out.push_back(c);
    }
  }
  return true;
}

// Changes only A to Z, whatever the locale, so the bytes of UTF-8 text stay as they are.
std::string asciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool isSchemeText(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

// A whole decimal number without sign, or -1.
int64_t digitsValue(std::string_view s) {
  if (s.empty()) return -1;
  // from_chars would accept a leading minus sign, so anything but digits is turned away first. A
  // number too large for 64 bits passes this loop and becomes -1 through `ec` below.
  for (char c : s) {
    if (c < '0' || c > '9') return -1;
  }
  int64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return -1;
  return v;
}

// Brackets keep the colons of an IPv6 address apart from the port: "[::1]:1433" gives host "::1"
// and port 1433. Without a colon after the host the port is left untouched, and the connectors
// read 0 as 1433. A colon with nothing after it is an error, since digitsValue gives -1 for empty
// text.
base::Status parseHostPort(std::string_view hostport, ServerURL& u) {
  std::string_view host = hostport;
  std::string_view port;
  bool hasPort = false;
  if (!hostport.empty() && hostport.front() == '[') {
    size_t close = hostport.find(']');
    if (close == std::string_view::npos) return base::Fail(refused("missing \"]\" after the host"));
    host = hostport.substr(1, close - 1);
    std::string_view rest = hostport.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return base::Fail(refused("unexpected text after \"]\" in the host"));
      port = rest.substr(1);
      hasPort = true;
    }
  } else if (size_t colon = hostport.rfind(':'); colon != std::string_view::npos) {
    host = hostport.substr(0, colon);
    port = hostport.substr(colon + 1);
    hasPort = true;
  }
  if (!unescape(host, false, u.host)) return base::Fail(refused("invalid percent escape in the host"));
  if (u.host.empty()) return base::Fail(refused("missing host"));
  if (hasPort) {
    int64_t p = digitsValue(port);
    if (p < 1 || p > 65535) {
      return base::Fail(refused("invalid port \"" + std::string(port) + "\": want 1 to 65535"));
    }
    u.port = static_cast<int>(p);
  }
  return base::Status::Ok();
}

base::Status parseUserInfo(std::string_view info, ServerURL& u) {
  u.hasLogin = true;
  // The first colon ends the user name, so "a:b:c" is user "a" with password "b:c", and a colon in
  // a user name has to be written %3A. "probe:" and "probe" both give an empty password.
  size_t colon = info.find(':');
  std::string_view user = info.substr(0, colon);
  std::string_view pass = colon == std::string_view::npos ? std::string_view() : info.substr(colon + 1);
  if (!unescape(user, false, u.user)) return base::Fail(refused("invalid percent escape in the user name"));
  // The message leaves out the text, because it is the password.
  if (!unescape(pass, false, u.password)) return base::Fail(refused("invalid percent escape in the password"));
  if (u.user.empty()) return base::Fail(refused("the user information has no user name"));
  return base::Status::Ok();
}

base::Status parseTimeout(const std::string& key, const std::string& value, int64_t& out) {
  int64_t v = digitsValue(value);
  // Zero is accepted here; loginTimeout treats it like a time-out that was not given.
  if (v < 0) {
    return base::Fail(refused("invalid \"" + key + "\" value \"" + value + "\": want whole seconds"));
  }
  out = v;
  return base::Status::Ok();
}

// The value is matched without regard to case, and `out` changes only on a match. "false" and
// "disable" are different settings: Login and Disable.
base::Status parseEncrypt(const std::string& value, Encryption& out) {
  std::string v = asciiLower(value);
  if (v == "true") {
    out = Encryption::Require;
  } else if (v == "false") {
    out = Encryption::Login;
  } else if (v == "disable") {
    out = Encryption::Disable;
  } else if (v == "strict") {
    out = Encryption::Strict;
  } else {
    return base::Fail(refused("invalid \"encrypt\" value \"" + value + "\": want true, false, strict or disable"));
  }
  return base::Status::Ok();
}

base::Status parseQuery(std::string_view query, ServerURL& u) {
  std::set<std::string> seen;
  while (!query.empty()) {
    size_t amp = query.find('&');
    // Splitting comes before decoding, so %26 and %3D can stand inside a value.
    std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (pair.empty()) continue;
    size_t eq = pair.find('=');
    std::string rawKey;
    std::string value;
    if (!unescape(pair.substr(0, eq), true, rawKey)) {
      return base::Fail(refused("invalid percent escape in a parameter name"));
    }
    std::string key = asciiLower(rawKey);
    // A parameter without "=" keeps an empty value, which the time-outs and "encrypt" then refuse.
    if (eq != std::string_view::npos && !unescape(pair.substr(eq + 1), true, value)) {
      return base::Fail(refused("invalid percent escape in the \"" + key + "\" value"));
    }
    // The key is already decoded and in lower case, so "Encrypt=true&encrypt=false" counts as a
    // repeat and neither value silently wins.
    if (!seen.insert(key).second) return base::Fail(refused("parameter \"" + key + "\" given twice"));
    base::Status st = base::Status::Ok();
    if (key == "app name") {
      u.appName = value;
    } else if (key == "database") {
      u.database = value;
    } else if (key == "dial timeout") {
      st = parseTimeout(key, value, u.dialTimeout);
    } else if (key == "connect timeout") {
      st = parseTimeout(key, value, u.connectTimeout);
    } else if (key == "encrypt") {
      st = parseEncrypt(value, u.encryption);
    } else {
      return base::Fail(refused("unknown parameter \"" + rawKey + "\""));
    }
    if (!st.ok()) return st;
  }
  return base::Status::Ok();
}

}  // namespace

base::Result<ServerURL> parseURL(std::string_view url) {
  size_t colon = url.find(':');
  std::string_view scheme = url.substr(0, colon);
  // Text such as "server=a;pwd=b:c" also has a colon, but "=" and ";" fail this test, so the
  // message below that quotes the scheme never repeats it.
  if (colon == std::string_view::npos || !isSchemeText(scheme)) {
    return base::Fail(refused("not a URL: the connection string has no scheme"));
  }
  if (asciiLower(scheme) != "sqlserver") {
    return base::Fail(refused("unsupported scheme \"" + std::string(scheme) + "\": want sqlserver"));
  }
  std::string_view rest = url.substr(colon + 1);
  if (rest.substr(0, 2) != "//") return base::Fail(refused("missing \"//\" after \"sqlserver:\""));
  rest.remove_prefix(2);
  if (rest.find('#') != std::string_view::npos) {
    return base::Fail(refused("the connection string has a fragment (\"#\")"));
  }

  // The query is cut off before the path is looked for, so a "/" in a parameter value does not
  // start an instance. In the user information "?", "/" and "#" must be escaped.
  size_t queryAt = rest.find('?');
  std::string_view query = queryAt == std::string_view::npos ? std::string_view() : rest.substr(queryAt + 1);
  rest = rest.substr(0, queryAt);
  size_t pathAt = rest.find('/');
  std::string_view authority = rest.substr(0, pathAt);
  std::string_view path = pathAt == std::string_view::npos ? std::string_view() : rest.substr(pathAt + 1);

  ServerURL u;
  std::string_view hostport = authority;
  // The last "@" separates the host, so an unescaped "@" in a password stays in it: "u:p@q@host"
  // gives password "p@q".
  if (size_t at = authority.rfind('@'); at != std::string_view::npos) {
    if (auto st = parseUserInfo(authority.substr(0, at), u); !st.ok()) return base::Fail(st.error());
    hostport = authority.substr(at + 1);
  }
  if (auto st = parseHostPort(hostport, u); !st.ok()) return base::Fail(st.error());
  if (!unescape(path, false, u.instance)) return base::Fail(refused("invalid percent escape in the instance"));
  if (auto st = parseQuery(query, u); !st.ok()) return base::Fail(st.error());
  return u;
}

// The connect time-out wins over the dial time-out, and zero counts as not given: connect 0 with
// dial 5 gives 5, and both at zero give the default.
int64_t loginTimeout(const ServerURL& u) {
  if (u.connectTimeout > 0) return u.connectTimeout;
  if (u.dialTimeout > 0) return u.dialTimeout;
  return kDefaultLoginTimeout;
}

}  // namespace sql
