#include "probe/estate.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <cstdio>
#include <map>
#include <memory>
#include <system_error>
#include <thread>

#include "base/quote.h"
#include "connstr/connection.h"
#include "connstr/server_name.h"
#include "platform/console.h"
#include "log/plain.h"
#include "report/build.h"

namespace probe {

namespace {

// A probe that used up its whole time-out counts as timed out, whatever
// words the client chose for it. The margin allows for a client that gives
// up a little early.
constexpr std::chrono::milliseconds kTimeoutMargin{250};

bool timedOut(const Outcome& o, std::chrono::milliseconds took, int64_t timeoutSeconds) {
  if (o.failed == Step::Done || o.failed == Step::Open || o.failed == Step::Refused || !o.error) return false;
  const std::string& text = o.error->text();
  if (text.rfind("HYT00", 0) == 0 || text.rfind("HYT01", 0) == 0) return true;
  return took + kTimeoutMargin >= std::chrono::seconds(timeoutSeconds);
}

std::string firstLine(const std::string& s) { return s.substr(0, s.find('\n')); }

// The failure as the single form reports it: the client's refusal at open
// wrapped with "sql.open", every other error as it is.
std::string errorText(const Outcome& o) {
  return o.failed == Step::Open ? o.error->wrap("sql.open").text() : o.error->text();
}

std::string resultText(const ServerResult& r) {
  std::string s = r.outcome.failed == Step::Done ? "ok" : firstLine(errorText(r.outcome));
  if (r.why) s += "; not Kerberos: " + r.why->brief;
  return s;
}

// A cell as a terminal can show it: quoted when it holds a C0 or C1
// control or DEL, so no control sequence from a file reaches the console.
std::string cell(const std::string& s) {
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const bool c1 = c == 0xC2 && i + 1 < s.size() && (static_cast<unsigned char>(s[i + 1]) & 0xE0) == 0x80;
    if (c < 0x20 || c == 0x7f || c1) return base::quote(s);
  }
  return s;
}

// Characters, not bytes, so that names in other scripts line up too.
size_t width(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

std::string seconds(std::chrono::milliseconds ms) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lld.%03llds", static_cast<long long>(ms.count() / 1000),
                static_cast<long long>(ms.count() % 1000));
  return buf;
}

std::string orDash(const std::string& s) { return s.empty() ? "-" : s; }

std::string jsonString(std::string_view s) {
  std::string out;
  base::appendJsonString(out, s, base::JsonDel::Escape);
  return out;
}

struct Counts {
  size_t ok = 0, failed = 0, timedOut = 0;
  std::vector<std::pair<std::string, size_t>> schemes;  // most used first, then by name
};

Counts count(const std::vector<ServerResult>& results) {
  Counts c;
  std::map<std::string, size_t> schemes;
  for (const ServerResult& r : results) {
    if (r.outcome.failed == Step::Done) {
      ++c.ok;
      ++schemes[r.outcome.authScheme];
    } else if (r.timedOut) {
      ++c.timedOut;
    } else {
      ++c.failed;
    }
  }
  c.schemes.assign(schemes.begin(), schemes.end());
  std::stable_sort(c.schemes.begin(), c.schemes.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  return c;
}

}  // namespace

std::string estateDSN(const std::string& server, int64_t timeoutSeconds) {
  connstr::Connection conn = connstr::NewConnection(server, "", "", "", "dbprobe.exe");
  conn.ConnectTimeout = timeoutSeconds;
  return conn.String();
}

namespace {

// The pool's state, shared with every probe thread: a probe still running
// when the pool is stopped ends on its own and writes here, not into a
// caller's frame that is gone.
struct Pool {
  enum class State { Queued, Working, Waiting, Done };
  Prober prober;
  int64_t timeout = 0;
  std::mutex mu;
  std::condition_variable changed;
  std::vector<ServerResult> results;
  std::vector<State> state;
  std::vector<std::chrono::steady_clock::time_point> began;
  size_t working = 0, waiting = 0;
};

void probeOne(const std::shared_ptr<Pool>& pool, size_t i) {
  ServerResult& r = pool->results[i];
  const Prober& prober = pool->prober;
  const auto start = prober.now();
  r.outcome = prober.probe(estateDSN(r.server, pool->timeout));
  r.took = std::chrono::duration_cast<std::chrono::milliseconds>(prober.now() - start);
  r.timedOut = timedOut(r.outcome, r.took, pool->timeout);
  if (needsExplanation(r.outcome, r.timedOut)) r.why = explain(prober.facts(r.server), r.outcome);
  std::lock_guard lock(pool->mu);
  (pool->state[i] == Pool::State::Waiting ? pool->waiting : pool->working) -= 1;
  pool->state[i] = Pool::State::Done;
  pool->changed.notify_one();
}

}  // namespace

Probed probeAll(const c2::ConnectionMap& connections, const Options& opts, const Prober& prober, const StopFlag* stop) {
  auto pool = std::make_shared<Pool>();
  pool->prober = prober;
  pool->timeout = opts.timeout;
  std::vector<ServerResult>& results = pool->results;
  results.reserve(connections.size());
  for (const c2::Connection& conn : connections) {
    ServerResult r;
    r.key = conn.Key;
    r.server = conn.Server;
    results.push_back(std::move(r));
  }
  std::sort(results.begin(), results.end(), [](const ServerResult& a, const ServerResult& b) { return a.key < b.key; });
  using State = Pool::State;
  std::vector<State>& state = pool->state;
  state.assign(results.size(), State::Queued);
  pool->began.resize(results.size());
  // A name that would connect somewhere else is refused without a probe.
  for (size_t i = 0; i < results.size(); ++i) {
    if (auto st = connstr::CheckServerName(results[i].server); !st.ok()) {
      results[i].outcome.failed = Step::Refused;
      results[i].outcome.error = st.error();
      state[i] = State::Done;
    }
  }

  // The pool keeps at most `parallel` probes at work. A probe that has run
  // for a while is most likely waiting on a server that does not answer:
  // it gives its place up and waits on beside the others, so that the
  // waits overlap, up to kMaxWaiting of them.
  using Clock = std::chrono::steady_clock;
  const auto parkAfter = std::min<Clock::duration>(
      std::chrono::seconds(1), std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(opts.timeout)) / 8);
  const size_t atWork = static_cast<size_t>(std::max(opts.parallel, 1));

  // The probes started and not yet joined: at most the ones at work, the
  // waiting ones and those that ended since the last look.
  std::vector<std::pair<size_t, std::thread>> live;
  bool interrupted = false;
  std::unique_lock lock(pool->mu);
  for (size_t next = 0;;) {
    if (stop && stop->load()) {
      interrupted = true;
      break;
    }
    const auto now = prober.now();
    for (size_t k = 0; k < live.size();) {
      const size_t i = live[k].first;
      if (state[i] == State::Done) {
        // Done is the last thing a probe sets under the lock; its thread
        // needs the lock no more.
        live[k].second.join();
        live[k] = std::move(live.back());
        live.pop_back();
        continue;
      }
      if (state[i] == State::Working && now - pool->began[i] >= parkAfter && pool->waiting < kMaxWaiting) {
        state[i] = State::Waiting;
        --pool->working;
        ++pool->waiting;
      }
      ++k;
    }
    while (next < results.size() && state[next] != State::Queued) ++next;
    if (next == results.size() && live.empty()) break;
    if (next < results.size() && pool->working < atWork) {
      const size_t i = next++;
      state[i] = State::Working;
      pool->began[i] = now;
      ++pool->working;
      try {
        live.emplace_back(i, std::thread(probeOne, pool, i));
      } catch (const std::system_error&) {
        // No thread to be had: this one probes on the caller's thread.
        lock.unlock();
        probeOne(pool, i);
        lock.lock();
      }
      continue;
    }
    pool->changed.wait_for(lock, std::chrono::milliseconds(20));
  }

  Probed probed;
  probed.interrupted = interrupted;
  if (!interrupted) {
    probed.results = std::move(results);
    return probed;
  }
  // The probes still running own their share of the pool and end alone.
  for (auto& [i, thread] : live) thread.detach();
  for (size_t i = 0; i < results.size(); ++i) {
    if (state[i] == State::Done)
      probed.results.push_back(results[i]);
    else
      probed.unfinished.push_back(results[i].key);
  }
  return probed;
}

std::string formatTable(const std::vector<ServerResult>& results) {
  std::vector<std::vector<std::string>> rows;
  rows.push_back({"KEY", "SERVER", "RESULT", "AUTH", "ENCRYPT", "INTERFACE", "SERVER NAME", "TIME"});
  for (const ServerResult& r : results) {
    const Outcome& o = r.outcome;
    rows.push_back({cell(r.key), cell(r.server), cell(resultText(r)), cell(orDash(o.authScheme)),
                    cell(orDash(o.encryptOption)), cell(orDash(o.interfaceName)), cell(orDash(o.serverName)),
                    seconds(r.took)});
  }
  std::vector<size_t> widths(rows[0].size(), 0);
  for (const auto& row : rows) {
    for (size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], width(row[c]));
  }
  std::string out;
  for (const auto& row : rows) {
    std::string line;
    for (size_t c = 0; c < row.size(); ++c) {
      line += row[c];
      if (c + 1 < row.size()) line += std::string(widths[c] - width(row[c]) + 2, ' ');
    }
    out += line + "\n";
  }
  return out;
}

std::string formatSummary(const Probed& probed) {
  const std::vector<ServerResult>& results = probed.results;
  Counts c = count(results);
  std::string s = "probed " + std::to_string(results.size());
  if (probed.interrupted) s += " of " + std::to_string(probed.configured()) + " (interrupted)";
  s += ": " + std::to_string(c.ok) + " ok, " + std::to_string(c.failed) + " failed, " + std::to_string(c.timedOut) +
       " timed out";
  for (size_t i = 0; i < c.schemes.size(); ++i) {
    s += i == 0 ? "; " : ", ";
    s += std::to_string(c.schemes[i].second) + " " + cell(orDash(c.schemes[i].first));
  }
  return s + "\n";
}

std::string formatExplanations(const std::vector<ServerResult>& results) {
  std::string out;
  for (const ServerResult& r : results) {
    if (!r.why) continue;
    out += "\nwhy not Kerberos for " + cell(r.key) + ":\n";
    for (const std::string& line : r.why->lines) out += "  " + cell(line) + "\n";
  }
  return out;
}

std::string formatJSON(const Probed& probed, const std::vector<std::string>& findings, bool withExplanations,
                       const std::optional<base::Error>& loadError) {
  const std::vector<ServerResult>& results = probed.results;
  Counts c = count(results);
  std::string out = "{\n  \"servers\": [";
  for (size_t i = 0; i < results.size(); ++i) {
    const ServerResult& r = results[i];
    const Outcome& o = r.outcome;
    const bool ok = o.failed == Step::Done;
    out += i == 0 ? "\n" : ",\n";
    out += "    {\"key\": " + jsonString(r.key) + ", \"server\": " + jsonString(r.server);
    out += ", \"ok\": " + std::string(ok ? "true" : "false");
    out += ", \"timedOut\": " + std::string(r.timedOut ? "true" : "false");
    out += ", \"result\": " + jsonString(resultText(r));
    if (ok) {
      out += ", \"auth\": " + jsonString(o.authScheme) + ", \"encrypt\": " + jsonString(o.encryptOption) +
             ", \"interface\": " + jsonString(o.interfaceName) + ", \"serverName\": " + jsonString(o.serverName) +
             ", \"clientVersion\": " + std::to_string(o.clientVersion);
    } else {
      out += ", \"error\": " + jsonString(firstLine(errorText(o)));
    }
    out += ", \"milliseconds\": " + std::to_string(r.took.count());
    if (r.why) {
      out += ", \"notKerberos\": " + jsonString(r.why->brief);
      if (withExplanations) {
        out += ", \"explanation\": [";
        for (size_t l = 0; l < r.why->lines.size(); ++l) {
          out += (l == 0 ? "" : ", ") + jsonString(r.why->lines[l]);
        }
        out += "]";
      }
    }
    out += "}";
  }
  out += results.empty() ? "],\n" : "\n  ],\n";
  out += "  \"summary\": {\"probed\": " + std::to_string(results.size()) + ", \"ok\": " + std::to_string(c.ok) +
         ", \"failed\": " + std::to_string(c.failed) + ", \"timedOut\": " + std::to_string(c.timedOut) +
         ", \"auth\": {";
  for (size_t i = 0; i < c.schemes.size(); ++i) {
    out += (i == 0 ? "" : ", ") + jsonString(c.schemes[i].first) + ": " + std::to_string(c.schemes[i].second);
  }
  out += "}},\n";
  if (probed.interrupted) {
    out += "  \"interrupted\": true,\n  \"unfinished\": [";
    for (size_t i = 0; i < probed.unfinished.size(); ++i) {
      out += (i == 0 ? "" : ", ") + jsonString(probed.unfinished[i]);
    }
    out += "],\n";
  }
  if (loadError) out += "  \"error\": " + jsonString(loadError->text()) + ",\n";
  out += "  \"findings\": [";
  for (size_t i = 0; i < findings.size(); ++i) out += (i == 0 ? "" : ", ") + jsonString(findings[i]);
  out += "]\n}\n";
  return out;
}

int runEstate(const c2::Load& load, const Options& opts, const Prober& prober, std::ostream& out, std::ostream& err,
              logging::Clock clock, const StopFlag* stop) {
  logging::PlainLogger log(err, std::move(clock));
  // The same lines, in the same order, as a lint pass gives for this load.
  report::Report lint = report::consoleReport(load);
  std::vector<std::string> findings;
  for (report::Finding& f : lint.findings) findings.push_back(std::move(f.message));
  for (const std::string& f : findings) log.print(f);
  // A consumer of the JSON document always has one to read.
  if (load.error && !opts.json) return 1;

  Probed probed;
  if (!load.error) probed = probeAll(load.connections, opts, prober, stop);
  std::string report;
  if (opts.json) {
    report = formatJSON(probed, findings, opts.explain, load.error);
  } else {
    report = formatTable(probed.results) + formatSummary(probed);
    if (opts.explain) report += formatExplanations(probed.results);
  }
  out.write(report.data(), static_cast<std::streamsize>(report.size()));
  out.flush();
  if (!out) {
    // The system's reason where the stream's buffer kept it.
    std::error_code reason = platform::lastWriteError(out);
    if (!reason) reason = std::make_error_code(std::io_errc::stream);
    log.print(std::string("write the ") + (opts.json ? "JSON document" : "table") +
              " to standard output: " + base::reasonText(reason));
    return 1;
  }
  if (load.error || probed.interrupted) return 1;
  bool all = std::all_of(probed.results.begin(), probed.results.end(),
                         [](const ServerResult& r) { return r.outcome.failed == Step::Done; });
  return all ? 0 : 1;
}

}  // namespace probe
