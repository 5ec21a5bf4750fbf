#include "probe/estate.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <cstdio>
#include <map>
#include <system_error>
#include <thread>

#include "base/quote.h"
#include "connstr/connection.h"
#include "log/plain.h"

namespace probe {

namespace {

// A probe that used up its whole time-out counts as timed out, whatever
// words the client chose for it. The margin allows for a client that gives
// up a little early.
constexpr std::chrono::milliseconds kTimeoutMargin{250};

bool timedOut(const Outcome& o, std::chrono::milliseconds took, int64_t timeoutSeconds) {
  if (o.failed == Step::Done || o.failed == Step::Open || !o.error) return false;
  const std::string& text = o.error->text();
  if (text.rfind("HYT00", 0) == 0 || text.rfind("HYT01", 0) == 0) return true;
  return took + kTimeoutMargin >= std::chrono::seconds(timeoutSeconds);
}

std::string firstLine(const std::string& s) { return s.substr(0, s.find('\n')); }

std::string resultText(const ServerResult& r) {
  std::string s;
  if (r.outcome.failed == Step::Done) {
    s = "ok";
  } else if (r.outcome.failed == Step::Open) {
    s = firstLine(r.outcome.error->wrap("sql.open").text());
  } else {
    s = firstLine(r.outcome.error->text());
  }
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
  std::string out = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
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

std::vector<ServerResult> probeAll(const c2::ConnectionMap& connections, const Options& opts,
                                   const Prober& prober) {
  std::vector<ServerResult> results;
  results.reserve(connections.size());
  for (const c2::Connection& conn : connections) {
    ServerResult r;
    r.key = conn.Key;
    r.server = conn.Server;
    results.push_back(std::move(r));
  }
  std::sort(results.begin(), results.end(),
            [](const ServerResult& a, const ServerResult& b) { return a.key < b.key; });

  // The pool keeps at most `parallel` probes at work. A probe that has run
  // for a while is most likely waiting on a server that does not answer:
  // it gives its place up and waits on beside the others, so that the
  // waits overlap, up to kMaxWaiting of them.
  using Clock = std::chrono::steady_clock;
  const auto parkAfter = std::min<Clock::duration>(
      std::chrono::seconds(1), std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(opts.timeout)) / 8);
  const size_t atWork = static_cast<size_t>(std::max(opts.parallel, 1));
  enum class State { Queued, Working, Waiting, Done };
  std::vector<State> state(results.size(), State::Queued);
  std::vector<Clock::time_point> began(results.size());
  std::mutex mu;
  std::condition_variable changed;
  size_t working = 0, waiting = 0;

  auto probeOne = [&](size_t i) {
    ServerResult& r = results[i];
    const auto start = prober.now();
    r.outcome = prober.probe(estateDSN(r.server, opts.timeout));
    r.took = std::chrono::duration_cast<std::chrono::milliseconds>(prober.now() - start);
    r.timedOut = timedOut(r.outcome, r.took, opts.timeout);
    if (needsExplanation(r.outcome, r.timedOut)) r.why = explain(prober.facts(r.server), r.outcome);
    std::lock_guard lock(mu);
    (state[i] == State::Waiting ? waiting : working) -= 1;
    state[i] = State::Done;
    changed.notify_one();
  };

  // The probes started and not yet joined: at most the ones at work, the
  // waiting ones and those that ended since the last look.
  std::vector<std::pair<size_t, std::thread>> live;
  std::unique_lock lock(mu);
  for (size_t next = 0;;) {
    const auto now = Clock::now();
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
      if (state[i] == State::Working && now - began[i] >= parkAfter && waiting < kMaxWaiting) {
        state[i] = State::Waiting;
        --working;
        ++waiting;
      }
      ++k;
    }
    if (next == results.size() && live.empty()) break;
    if (next < results.size() && working < atWork) {
      const size_t i = next++;
      state[i] = State::Working;
      began[i] = now;
      ++working;
      try {
        live.emplace_back(i, std::thread(probeOne, i));
      } catch (const std::system_error&) {
        // No thread to be had: this one probes on the caller's thread.
        lock.unlock();
        probeOne(i);
        lock.lock();
      }
      continue;
    }
    changed.wait_for(lock, std::chrono::milliseconds(20));
  }
  return results;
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

std::string formatSummary(const std::vector<ServerResult>& results) {
  Counts c = count(results);
  std::string s = "probed " + std::to_string(results.size()) + ": " + std::to_string(c.ok) + " ok, " +
                  std::to_string(c.failed) + " failed, " + std::to_string(c.timedOut) + " timed out";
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

std::string formatJSON(const std::vector<ServerResult>& results, const std::vector<std::string>& findings,
                       bool withExplanations) {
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
      out += ", \"error\": " + jsonString(firstLine(r.outcome.failed == Step::Open
                                                         ? o.error->wrap("sql.open").text()
                                                         : o.error->text()));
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
  out += "}},\n  \"findings\": [";
  for (size_t i = 0; i < findings.size(); ++i) out += (i == 0 ? "" : ", ") + jsonString(findings[i]);
  out += "]\n}\n";
  return out;
}

int runEstate(const c2::Load& load, const Options& opts, const Prober& prober, std::ostream& out,
              std::ostream& err, logging::Clock clock) {
  logging::PlainLogger log(err, std::move(clock));
  // The same lines, in the same order, as a lint pass gives for this load.
  std::vector<std::string> findings;
  if (load.unlisted) findings.push_back(load.unlisted->text());
  if (load.error) findings.push_back(load.error->text());
  findings.insert(findings.end(), load.messages.begin(), load.messages.end());
  for (const std::string& f : findings) log.print(f);
  if (load.error) return 1;

  std::vector<ServerResult> results = probeAll(load.connections, opts, prober);
  if (opts.json) {
    out << formatJSON(results, findings, opts.explain);
  } else {
    out << formatTable(results) << formatSummary(results);
    if (opts.explain) out << formatExplanations(results);
  }
  out.flush();
  bool all = std::all_of(results.begin(), results.end(),
                         [](const ServerResult& r) { return r.outcome.failed == Step::Done; });
  return all ? 0 : 1;
}

}  // namespace probe
