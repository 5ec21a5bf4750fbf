#pragma once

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

// What the pool needs from the outside world; tests replace each part.
struct Prober {
  std::function<Outcome(const std::string& dsn)> probe = probeServer;
  std::function<KerberosFacts(const std::string& fqdn)> facts = gatherFacts;
  std::function<std::chrono::steady_clock::time_point()> now = std::chrono::steady_clock::now;
};

// The connection string for one configured server, with the time-out.
std::string estateDSN(const std::string& server, int64_t timeoutSeconds);

// How many probes may wait on a silent server beside the `parallel` ones
// at work.
inline constexpr size_t kMaxWaiting = 64;

// Probes every connection in key order: at most `parallel` at work, plus
// at most kMaxWaiting that have run for an eighth of the time-out (a second
// at most) and so only wait.
std::vector<ServerResult> probeAll(const c2::ConnectionMap& connections, const Options& opts,
                                   const Prober& prober);

// The table, one row per server, with a header.
std::string formatTable(const std::vector<ServerResult>& results);
// "probed 40: 37 ok, 2 failed, 1 timed out; 35 KERBEROS, 2 NTLM"
std::string formatSummary(const std::vector<ServerResult>& results);
// The full explanations, one block per server that has one.
std::string formatExplanations(const std::vector<ServerResult>& results);
// All of it as one JSON document.
std::string formatJSON(const std::vector<ServerResult>& results, const std::vector<std::string>& findings,
                       bool withExplanations);

// The whole -config run over an already made load: findings and a failed
// load as plain log lines on `err`, the report on `out`. Returns the exit
// status: 0 when every server answered.
int runEstate(const c2::Load& load, const Options& opts, const Prober& prober, std::ostream& out,
              std::ostream& err, logging::Clock clock);

}  // namespace probe
