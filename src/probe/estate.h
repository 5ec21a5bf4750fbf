#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "c2/config_map.h"
#include "log/localtime.h"
#include "probe/explain.h"
#include "probe/options.h"
#include "probe/session.h"

// dbprobe -config: every configured server probed by a bounded pool.
namespace probe {

// One configured server and what its probe found.
struct ServerResult {
  std::string key;
  std::string server;  // the connection name: the `server` attribute, else the key
  Outcome outcome;
  bool timedOut = false;
  std::chrono::milliseconds took{0};
  std::optional<Explanation> why;
};

// What the pool needs from the outside world; tests replace each part. The
// pool copies it, so that a probe still running when the pool is stopped
// keeps what it calls.
struct Prober {
  std::function<Outcome(const std::string& dsn)> probe = probeServer;
  std::function<KerberosFacts(const std::string& fqdn)> facts = gatherFacts;
  // The clock of the probes' durations and of the pool's choice to set a
  // long probe aside.
  std::function<std::chrono::steady_clock::time_point()> now = std::chrono::steady_clock::now;
};

// What a pool found: every server's result in key order, or, when it was
// stopped, the results that were finished by then and the keys of the rest.
struct Probed {
  std::vector<ServerResult> results;
  bool interrupted = false;
  std::vector<std::string> unfinished;
  size_t configured() const { return results.size() + unfinished.size(); }
};

// Set from another thread (the signal task) to stop a pool: it stops
// starting probes and returns what finished, leaving the running probes to
// end on their own.
using StopFlag = std::atomic<bool>;

// The connection string for one configured server, with the time-out.
std::string estateDSN(const std::string& server, int64_t timeoutSeconds);

// How many probes may wait on a silent server beside the `parallel` ones
// at work.
inline constexpr size_t kMaxWaiting = 64;

// Probes every connection in key order: at most `parallel` at work, plus
// at most kMaxWaiting that have run for an eighth of the time-out (a second
// at most, read from prober.now) and so only wait. A server name that
// connstr::CheckServerName refuses is not probed: its result is that
// refusal. Ends early when `stop` is set.
Probed probeAll(const c2::ConnectionMap& connections, const Options& opts, const Prober& prober,
                const StopFlag* stop = nullptr);

// The table, one row per server, with a header.
std::string formatTable(const std::vector<ServerResult>& results);
// "probed 40: 37 ok, 2 failed, 1 timed out; 35 KERBEROS, 2 NTLM"; after
// a stop "probed 3 of 40 (interrupted): ...".
std::string formatSummary(const Probed& probed);
// The full explanations, one block per server that has one.
std::string formatExplanations(const std::vector<ServerResult>& results);
// All of it as one JSON document; `loadError` is the failure of a load
// that gave no servers.
std::string formatJSON(const Probed& probed, const std::vector<std::string>& findings, bool withExplanations,
                       const std::optional<base::Error>& loadError = std::nullopt);

// The whole -config run over an already made load: findings and a failed
// load as plain log lines on `err`, the report on `out` (with -format=json
// also after a failed load). A failed write of the report is one line on
// `err`. Returns the exit status: 0 when every server answered and the
// report was written, else 1.
int runEstate(const c2::Load& load, const Options& opts, const Prober& prober, std::ostream& out, std::ostream& err,
              logging::Clock clock, const StopFlag* stop = nullptr);

}  // namespace probe
