#include "connstr/server_name.h"

#include <string>

#include "base/quote.h"
#include "base/unicode.h"
#include "connstr/connection.h"
#include "connstr/fields.h"

namespace connstr {

namespace {

bool asciiLetterOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Four decimal numbers from 0 to 255 joined by dots, without leading zeros
// (a resolver reads "010" as octal).
bool ipv4(std::string_view s) {
  int parts = 0;
  while (true) {
    const size_t dot = s.find('.');
    const std::string_view part = s.substr(0, dot);
    if (part.empty() || part.size() > 3 || (part.size() > 1 && part[0] == '0')) return false;
    int v = 0;
    for (char c : part) {
      if (c < '0' || c > '9') return false;
      v = v * 10 + (c - '0');
    }
    if (v > 255) return false;
    ++parts;
    if (dot == std::string_view::npos) break;
    s.remove_prefix(dot + 1);
  }
  return parts == 4;
}

// One label of a host name: 1 to 63 bytes of letters, digits, hyphens and
// underscores (Windows names allow them), not starting or ending with a
// hyphen. Letters outside ASCII count as letters, so that names in other
// scripts pass as the resolver takes them.
bool label(std::string_view s) {
  if (s.empty() || s.size() > 63 || s.front() == '-' || s.back() == '-') return false;
  while (!s.empty()) {
    size_t len = 1;
    const int32_t cp = base::decodeRune(s, &len);
    if (cp < 0) return false;
    if (cp < 0x80) {
      const char c = static_cast<char>(cp);
      if (!asciiLetterOrDigit(c) && c != '-' && c != '_') return false;
    } else if (!base::isPrintable(static_cast<char32_t>(cp)) || base::isSpace(cp)) {
      return false;
    }
    s.remove_prefix(len);
  }
  return true;
}

// Labels joined by dots, with one trailing dot allowed, at most 253 bytes.
// A name of digits and dots alone must be an IPv4 address: a resolver
// reads "1433" or "10.1" as an address, not as a name.
bool hostName(std::string_view s) {
  if (!s.empty() && s.back() == '.') s.remove_suffix(1);
  if (s.empty() || s.size() > 253) return false;
  if (s.find_first_not_of("0123456789.") == std::string_view::npos) return false;
  while (true) {
    const size_t dot = s.find('.');
    if (!label(s.substr(0, dot))) return false;
    if (dot == std::string_view::npos) return true;
    s.remove_prefix(dot + 1);
  }
}

// The text before the first separator, as written.
std::string_view computerAsWritten(std::string_view fqdn) {
  std::string_view rest = fqdn;
  while (!rest.empty()) {
    size_t len = 1;
    const int32_t cp = base::decodeRune(rest, &len);
    if (cp >= 0 && hostSplitter(static_cast<char32_t>(cp))) break;
    rest.remove_prefix(len);
  }
  return fqdn.substr(0, fqdn.size() - rest.size());
}

bool port(std::string_view s) {
  const Integer p = readInteger(s);
  return p.valid && p.inRange && p.value >= 1 && p.value <= 65535;
}

}  // namespace

base::Status CheckServerName(std::string_view fqdn) {
  auto refuse = [&](const std::string& why) {
    return base::Fail(base::Error("server name " + base::quote(fqdn) + ": " + why));
  };
  const std::string_view computer = computerAsWritten(fqdn);
  if (computer.empty()) {
    if (fqdn.empty()) return refuse("no computer name");
    return refuse("no computer name before " + base::quote(fqdn.substr(0, 1)));
  }
  if (!ipv4(computer) && !hostName(computer)) {
    return refuse(base::quote(computer) + " is not a host name or an IPv4 address");
  }
  const std::vector<std::string> f = splitFields(fqdn);
  if (f.size() > 3) return refuse("more than three parts (computer, instance, port)");
  if (f.size() == 2 && readInteger(f[1]).valid && !port(f[1])) {
    return refuse("invalid port " + base::quote(f[1]) + ": want 1 to 65535");
  }
  if (f.size() == 3) {
    if (readInteger(f[1]).valid) {
      return refuse("the instance " + base::quote(f[1]) + " is a number; the port comes once, last");
    }
    if (!port(f[2])) return refuse("invalid port " + base::quote(f[2]) + ": want 1 to 65535");
  }
  return base::Status::Ok();
}

}  // namespace connstr
