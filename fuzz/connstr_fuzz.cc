// Server-name splitting and the two connection-string builders over random
// records: the ODBC string always reads back into exactly the keys and
// values meant, the URL always splits as a URL whose parts decode to the
// record's fields, and the client's own URL reader agrees where it accepts.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/unicode.h"
#include "check.h"
#include "connstr/connection.h"
#include "connstr/machine.h"
#include "connstr_forms.h"
#include "sql/url.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

std::string show(const Pairs& pairs) {
  std::string out;
  for (const auto& [k, v] : pairs) out += "[" + k + "]=[" + v + "] ";
  return out;
}

// Works out the expected pairs in the order the string must have them. The record is taken by
// value so that setDefaults cannot touch the caller's copy, which the URL checks still need.
Pairs odbcMeant(connstr::Connection c, const connstr::Machine& m) {
  c.setDefaults();
  if (c.ODBCDriver.empty()) {
    // When no driver is found the name stays empty, and a Driver pair with an empty value is still
    // expected.
    if (auto best = m.bestDriver()) c.ODBCDriver = *best;
  }
  Pairs p = {{"Driver", c.ODBCDriver}, {"Server", c.getODBCServerName()}};
  // The user name alone decides: a password without a user still means a trusted connection here,
  // whereas checkURL counts it as a login.
  if (!c.User.empty()) {
    p.emplace_back("UID", c.User);
    p.emplace_back("PWD", c.Password);
  } else {
    p.emplace_back("Trusted_Connection", "Yes");
  }
  if (!c.Database.empty()) p.emplace_back("Database", c.Database);
  std::string app = c.Application;
  if (app.empty()) {
    if (auto exe = m.exeName()) app = *exe;
  }
  if (!app.empty()) p.emplace_back("App", app);
  // Two int64_t values can overflow their own type, so the sum is made in 128 bits: INT64_MAX plus
  // 1 is shown as INT64_MAX, while 5 plus -5 gives no Timeout pair.
  const __int128 t = static_cast<__int128>(c.DialTimeout) + c.ConnectTimeout;
  if (t > 0) {
    const int64_t shown = t > INT64_MAX ? INT64_MAX : static_cast<int64_t>(t);
    p.emplace_back("Timeout", std::to_string(shown));
  }
  std::string encrypt(base::trimSpace(c.Encrypt));
  // The comparison is with the exact driver name, after any driver from the machine has been
  // filled in above.
  if (encrypt.empty() && c.ODBCDriver == "ODBC Driver 18 for SQL Server") encrypt = "Optional";
  if (!encrypt.empty()) p.emplace_back("Encrypt", encrypt);
  return p;
}

void checkURL(const connstr::Connection& c, const std::string& url) {
  auto parts = fuzzforms::urlParts(url);
  FUZZ_CHECK(parts.has_value(), "not a URL: " + url);
  FUZZ_CHECK(parts->scheme == "sqlserver", url);
  const bool login = !c.User.empty() || !c.Password.empty();
  FUZZ_CHECK(parts->hasUserInfo == login, url);
  if (login) FUZZ_CHECK(parts->user == c.User && parts->password == c.Password, url);
  // Host and path are compared with the defaulted server name, but login, database and application
  // with the record as given, hence a second copy.
  connstr::Connection d = c;
  d.setDefaults();
  const connstr::FQDNParts fqdn = connstr::parseFQDN(d.FQDN);
  FUZZ_CHECK(parts->host == connstr::hostPortString(fqdn.host, fqdn.port), url);
  std::string path;
  // Instance "SQL1" and instance "/SQL1" both expect the path "/SQL1".
  if (!fqdn.instance.empty()) path = fqdn.instance.front() == '/' ? fqdn.instance : "/" + fqdn.instance;
  FUZZ_CHECK(parts->path == path, url);
  for (const auto& [key, value] : parts->query) {
    if (key == "database") FUZZ_CHECK(value == c.Database, url);
    if (key == "app name" && !c.Application.empty()) FUZZ_CHECK(value == c.Application, url);
  }
  // The client's reader is stricter (ports, encryption words), but what it
  // accepts it must read as meant.
  if (auto u = sql::parseURL(url); u.ok()) {
    FUZZ_CHECK(u->hasLogin == login, url);
    if (login) FUZZ_CHECK(u->user == c.User && u->password == c.Password, url);
    // Unlike the loop over the query, this also notices a database that is absent from the URL.
    FUZZ_CHECK(u->database == c.Database, url);
  }
}

}  // namespace

// The fields are drawn from the input in a fixed order, so adding or moving a draw changes what
// saved inputs mean.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  connstr::Connection c;
  c.Driver = in.PickValueInArray<std::string>({"", "mssql", "odbc", "other"});
  c.FQDN = in.ConsumeRandomLengthString(48);
  c.User = in.ConsumeRandomLengthString(24);
  c.Password = in.ConsumeRandomLengthString(24);
  c.Database = in.ConsumeRandomLengthString(24);
  c.Application = in.ConsumeRandomLengthString(24);
  // The full range, negatives included, lets the timeout sum reach both the cap and the cutoff at
  // zero in odbcMeant.
  c.DialTimeout = in.ConsumeIntegral<int64_t>();
  c.ConnectTimeout = in.ConsumeIntegral<int64_t>();
  c.ODBCDriver = in.ConsumeBool() ? std::string() : in.ConsumeRandomLengthString(24);
  c.Encrypt = in.PickValueInArray<std::string>({"", "Optional", "Yes", "No", "Mandatory", "Strict", " Yes "});
  const bool hasExe = in.ConsumeBool();
  const bool hasDriver = in.ConsumeBool();
  // Fixed answers replace the real machine, so a run depends on the input alone, and odbcString
  // and odbcMeant are given the same lookups, failures included.
  connstr::Machine m{[hasExe]() -> base::Result<std::string> {
                       if (hasExe) return std::string("probe.exe");
                       return base::Fail(base::Error("no executable"));
                     },
                     [hasDriver]() -> base::Result<std::string> {
                       // The same name that odbcMeant tests for its encryption default, so an
                       // empty ODBCDriver can reach that case.
                       if (hasDriver) return std::string("ODBC Driver 18 for SQL Server");
                       return base::Fail(base::Error("no drivers found"));
                     }};

  const connstr::FQDNParts parts = connstr::parseFQDN(c.FQDN);
  FUZZ_CHECK(!parts.host.empty(), "a server name without a host: " + c.FQDN);

  const std::string odbc = connstr::odbcString(c, m);
  auto pairs = fuzzforms::odbcPairs(odbc);
  FUZZ_CHECK(pairs.has_value(), "not an ODBC string: " + odbc);
  const Pairs meant = odbcMeant(c, m);
  // Order, keys and values must all match. Since odbcPairs trims unbraced values, one with a blank
  // at either end passes only if it was written braced.
  FUZZ_CHECK(*pairs == meant, odbc + "\nread:  " + show(*pairs) + "\nmeant: " + show(meant));

  // Both builders run on every record that gets this far, whatever c.Driver holds.
  checkURL(c, connstr::mssqlString(c, m));
  (void)connstr::connectionString(c, m);
  return 0;
}
