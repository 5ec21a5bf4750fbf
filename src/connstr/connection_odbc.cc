#include <limits>
#include <string>
#include <string_view>

#include "base/unicode.h"
#include "connstr/connection.h"
#include "connstr/machine.h"

namespace connstr {
namespace {

constexpr std::string_view kDriver18 = "ODBC Driver 18 for SQL Server";

// Doubles every "}" so that the text stays inside one pair of braces.
std::string doubleClosingBraces(std::string_view v) {
  std::string out;
  out.reserve(v.size() + 2);
  for (char c : v) {
    out += c;
    if (c == '}') out += '}';
  }
  return out;
}

// A plain value is written as it is. A value that could end early or change
// meaning (";", a brace, white space at either end) is put in braces, so a
// password or name can never add keywords of its own.
std::string odbcValue(std::string_view v) {
  const bool plain = v.find_first_of(";{}") == std::string_view::npos && base::trimSpace(v).size() == v.size();
  if (plain) return std::string(v);
  return "{" + doubleClosingBraces(v) + "}";
}

void segment(std::string& out, std::string_view keyword, std::string_view value) {
  out += keyword;
  out += '=';
  out += value;
  out += "; ";
}

// The sum of the two time-outs, held at the 64-bit limits instead of
// overflowing.
int64_t saturatingSum(int64_t a, int64_t b) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  if (b > 0 && a > kMax - b) return kMax;
  if (b < 0 && a < kMin - b) return kMin;
  return a + b;
}

}  // namespace

std::string Connection::getODBCServerName() const {
  Connection c = *this;
  if (c.FQDN.empty()) c.FQDN = "localhost";
  const FQDNParts p = parseFQDN(c.FQDN);
  std::string out = p.host;
  if (!p.instance.empty()) out += "\\" + p.instance;
  if (p.port != 0) out += "," + std::to_string(p.port);
  return out;
}

std::string odbcString(Connection c, const Machine& m) {
  c.setDefaults();
  if (c.ODBCDriver.empty()) {
    auto best = m.bestDriver();
    if (best) c.ODBCDriver = std::move(best).value();
  }

  std::string out;
  segment(out, "Driver", "{" + doubleClosingBraces(c.ODBCDriver) + "}");
  segment(out, "Server", odbcValue(c.getODBCServerName()));
  if (!c.User.empty()) {
    segment(out, "UID", odbcValue(c.User));
    segment(out, "PWD", odbcValue(c.Password));
  } else {
    segment(out, "Trusted_Connection", "Yes");
  }
  if (!c.Database.empty()) segment(out, "Database", odbcValue(c.Database));
  std::string app = c.Application;
  if (app.empty()) {
    auto exe = m.exeName();
    if (exe) app = std::move(exe).value();
  }
  if (!app.empty()) segment(out, "App", odbcValue(app));
  if (const int64_t t = saturatingSum(c.DialTimeout, c.ConnectTimeout); t > 0) {
    segment(out, "Timeout", std::to_string(t));
  }
  std::string encrypt(base::trimSpace(c.Encrypt));
  if (encrypt.empty() && c.ODBCDriver == kDriver18) encrypt = "Optional";
  if (!encrypt.empty()) segment(out, "Encrypt", odbcValue(encrypt));
  return std::string(base::trimSpace(out));
}

}  // namespace connstr
