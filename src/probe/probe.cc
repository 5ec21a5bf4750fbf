#include "probe/probe.h"

#include <cstdint>

#include "c2/config_map.h"
#include "connstr/connection.h"
#include "log/plain.h"
#include "platform/fs.h"
#include "probe/estate.h"
#include "probe/explain.h"
#include "probe/options.h"

namespace probe {

namespace {

int runOne(const std::string& fqdn, bool withExplanation, logging::PlainLogger& log) {
  log.print("fqdn: " + fqdn + "\n");

  // The application name is fixed: it names the tool, whatever the
  // executable file is called.
  connstr::Connection conn = connstr::NewConnection(fqdn, "", "", "", "dbprobe.exe");
  const std::string dsn = conn.String();
  log.print("connection string: " + dsn);

  Outcome o = probeServer(dsn);
  int status = 1;
  if (o.failed == Step::Open) {
    log.print(o.error->wrap("sql.open").text());
    return 1;
  }
  if (o.failed == Step::ServerName) {
    log.print(o.error->text());
  } else {
    log.print("@@SERVERNAME: " + o.serverName + "\n");
    if (o.failed == Step::Session) {
      log.print(o.error->text());
    } else {
      log.print("auth: '" + o.authScheme + "';  encrypt: '" + o.encryptOption + "';  interface: '" +
                o.interfaceName + "';  version: " + std::to_string(o.clientVersion));
      status = 0;
    }
  }
  if (withExplanation && needsExplanation(o, false)) {
    Explanation why = explain(gatherFacts(fqdn), o);
    log.print("not Kerberos: " + why.brief);
    for (const std::string& line : why.lines) log.print("  " + line);
  }
  return status;
}

}  // namespace

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, logging::Clock clock) {
  logging::PlainLogger log(err, clock);
  auto opts = parseOptions(args);
  if (!opts.ok()) {
    log.print(opts.error().text());
    return 1;
  }
  if (opts->config) {
    c2::Load load = c2::GetHCLFiles(platform::osFileSystem(), platform::executableFolder());
    return runEstate(load, *opts, Prober{}, out, err, clock);
  }
  if (!opts->fqdn || opts->fqdn->empty()) {
    log.print("usage: dbprobe.exe fqdn");
    return 0;
  }
  return runOne(*opts->fqdn, opts->explain, log);
}

int run(const std::vector<std::string>& args, std::ostream& err, logging::Clock clock) {
  return run(args, err, err, std::move(clock));
}

}  // namespace probe
