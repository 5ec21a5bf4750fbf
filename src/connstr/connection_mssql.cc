#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "connstr/connection.h"
#include "connstr/escape.h"
#include "connstr/machine.h"

namespace connstr {
namespace {

// The "encrypt" parameter for an encryption request; empty means none.
std::string encryptParameter(const std::string& e) {
  if (e.empty() || e == "Optional") return "";
  if (e == "No") return "false";
  if (e == "Yes" || e == "Mandatory" || e == "Strict") return "true";
  return e;
}

std::string appName(const Connection& c, const Machine& m) {
  if (!c.Application.empty()) return c.Application;
  auto exe = m.exeName();
  return exe ? std::move(exe).value() : std::string();
}

}  // namespace

std::string mssqlString(Connection c, const Machine& m) {
  c.setDefaults();

  std::vector<std::pair<std::string, std::string>> query;
  if (std::string app = appName(c, m); !app.empty()) query.emplace_back("app name", app);
  if (!c.Database.empty()) query.emplace_back("database", c.Database);
  if (c.DialTimeout > 0) query.emplace_back("dial timeout", std::to_string(c.DialTimeout));
  if (c.ConnectTimeout > 0) query.emplace_back("connect timeout", std::to_string(c.ConnectTimeout));
  if (std::string e = encryptParameter(c.Encrypt); !e.empty()) query.emplace_back("encrypt", e);
  std::sort(query.begin(), query.end());

  std::string out = "sqlserver://";
  if (!c.User.empty() || !c.Password.empty()) {
    out += escape(c.User, UrlPart::UserInfo);
    out += ':';
    out += escape(c.Password, UrlPart::UserInfo);
    out += '@';
  }
  const FQDNParts parts = parseFQDN(c.FQDN);
  out += escape(hostPortString(parts.host, parts.port), UrlPart::Host);
  if (!parts.instance.empty()) {
    if (parts.instance == "*") {
      out += "/*";
    } else {
      if (parts.instance.front() != '/') out += '/';
      out += escape(parts.instance, UrlPart::Path);
    }
  }
  for (size_t i = 0; i < query.size(); ++i) {
    out += i == 0 ? '?' : '&';
    out += escape(query[i].first, UrlPart::Query);
    out += '=';
    out += escape(query[i].second, UrlPart::Query);
  }
  return out;
}

}  // namespace connstr
