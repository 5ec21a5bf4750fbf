/*
 * Runs the tool: it parses the arguments, then prints the version, probes one server or probes the
 * configured ones. runOne reports a single connection step by step through the logger. runConfig
 * loads the server list and hands it to runEstate, with a second thread turning a termination
 * request into a shared stop flag. The returned number is the exit status, 2 for a usage error.
 */
#include "probe/probe.h"

#include <cstdint>
#include <thread>

#include "c2/config_map.h"
#include "c2/files.h"
#include "connstr/connection.h"
#include "connstr/server_name.h"
#include "log/plain.h"
#include "platform/fs.h"
#include "platform/process.h"
#include "platform/signals.h"
#include "probe/estate.h"
#include "probe/explain.h"
#include "probe/options.h"
#include "version/version.h"

namespace probe {

namespace {

// Returns 0 only when the session facts were read. A name refused by the check or a failed open
// ends early, without an explanation.
int runOne(const std::string& fqdn, bool withExplanation, logging::PlainLogger& log) {
  log.print("fqdn: " + fqdn + "\n");

  // The application name is fixed: it names the tool, whatever the
  // executable file is called.
  connstr::Connection conn = connstr::NewConnection(fqdn, "", "", "", "dbprobe.exe");
  const std::string dsn = conn.String();
  log.print("connection string: " + dsn);
  if (auto st = connstr::CheckServerName(fqdn); !st.ok()) {
    log.print(st.error().text());
    return 1;
  }

  Outcome o = probeServer(dsn);
  int status = 1;
  if (o.failed == Step::Open) {
    log.print(o.error->wrap("sql.open").text());
    return 1;
  }
  if (o.failed == Step::ServerName) {
    log.print(o.error->text());
  } else {
    // The server name was read by this point, so it is printed even when the session query failed.
    log.print("@@SERVERNAME: " + o.serverName + "\n");
    if (o.failed == Step::Session) {
      log.print(o.error->text());
    } else {
      log.print("auth: '" + o.authScheme + "';  encrypt: '" + o.encryptOption + "';  interface: '" + o.interfaceName +
                "';  version: " + std::to_string(o.clientVersion));
      status = 0;
    }
  }
  // Also reached after a failed probe; it adds lines but leaves the status as it was.
  if (withExplanation && needsExplanation(o, false)) {
    Explanation why = explain(gatherFacts(fqdn), o);
    log.print("not Kerberos: " + why.brief);
    for (const std::string& line : why.lines) log.print("  " + line);
  }
  return status;
}

}  // namespace

c2::Load loadServers(platform::FileSystem& fs, const base::Result<std::string>& exeFolder) {
  // If the path itself cannot be formed, the check is skipped and GetHCLFiles receives the same
  // failed folder.
  if (auto root = c2::Path(exeFolder); root.ok()) {
    auto info = fs.stat(*root);
    c2::Load missing;
    if (!info.ok())
      missing.error = info.error().wrap("findhclfiles");
    else if (!info->isDir)
      missing.error = base::Error(*root + " is not a folder").wrap("findhclfiles");
    if (missing.error) return missing;
  }
  return c2::GetHCLFiles(fs, exeFolder);
}

namespace {

// The -config run, with an interrupt or termination request turned into a
// stop of the pool: what finished is still reported.
int runConfig(const Options& opts, std::ostream& out, std::ostream& err, logging::Clock clock) {
  c2::Load load = loadServers(platform::osFileSystem(), platform::executableFolder());
  StopFlag stop{false};
  const bool watching = platform::notifyTermination().ok();
  std::thread signals;
  if (watching) {
    signals = std::thread([&stop] {
      // A result of 0 leaves the flag alone, so a cancelled wait need not count as a stop.
      if (platform::waitTermination() != 0) stop = true;
    });
  }
  const int status = runEstate(load, opts, Prober{}, out, err, std::move(clock), &stop);
  if (watching) {
    // The thread may still be blocked in its wait, so the cancel has to come before the join. The
    // join in turn has to precede the return, since the thread refers to the local flag.
    platform::cancelTerminationWait();
    signals.join();
  }
  // Probes still running after a stop may be deep in the client library;
  // the process ends without the normal clean-up that would pull it from
  // under them.
  if (stop) platform::exitNow(status);
  return status;
}

}  // namespace

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, logging::Clock clock) {
  // The clock is not moved here because the -config run still needs it below.
  logging::PlainLogger log(err, clock);
  auto opts = parseOptions(args);
  if (!opts.ok()) {
    log.print(opts.error().text());
    return 2;
  }
  if (opts->version) {
    out << version::line("dbprobe");
    out.flush();
    return 0;
  }
  if (opts->config) return runConfig(*opts, out, err, std::move(clock));
  // An empty name counts as missing, so it gets the usage line rather than a probe.
  if (!opts->fqdn || opts->fqdn->empty()) {
    log.print("usage: dbprobe.exe fqdn");
    return 2;
  }
  return runOne(*opts->fqdn, opts->explain, log);
}

// Sends both kinds of output to one stream.
int run(const std::vector<std::string>& args, std::ostream& err, logging::Clock clock) {
  return run(args, err, err, std::move(clock));
}

}  // namespace probe
