/*
 * Drives the configured-server probe from a load to its report and exit status, with scripted
 * outcomes in place of servers and injected clocks in place of real durations. A test builds a
 * load, passes it with a fake Prober to `runEstate` or `probeAll`, then compares whole output
 * texts or the order of starts. Probe functions run on the pool's threads, so the fakes guard
 * their records with a mutex. Capturing a test's locals by reference works because the pool joins
 * its threads before it returns, except after a stop; the fakes for that case share ownership
 * instead. The scripted connection strings carry a time-out of 4 seconds, so tests that probe
 * through them must set the same in their options.
 */
#include "probe/estate.h"
#include "probe/testing/fixed_time.h"

#include "testsupport/failing_streams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

namespace probe {
namespace {

using std::chrono::milliseconds;

using testing::fixedTime;

// A successful probe: `failed` stays at its default, which the report code counts as ok. Any
// scheme but KERBEROS, such as NTLM in these tests, leads to an explanation.
Outcome answered(std::string scheme, std::string name) {
  Outcome o;
  o.serverName = std::move(name);
  o.authScheme = std::move(scheme);
  o.encryptOption = "TRUE";
  o.interfaceName = "ODBC";
  o.clientVersion = 7;
  return o;
}

// The step matters as much as the text. `Step::Open` puts "sql.open: " before the text and rules
// out a time-out, while a `Step::ServerName` failure can still count as timed out through its
// duration.
Outcome failed(Step step, std::string text) {
  Outcome o;
  o.failed = step;
  o.error = base::Error(std::move(text));
  return o;
}

// A scripted estate: each connection string gets a fixed outcome and a
// fixed duration, read from a clock that only the probe advances.
struct Estate {
  // Keyed by the server name as configured, with instance or port, and not by connection string;
  // the probe below rebuilds the string to find its entry.
  std::map<std::string, std::pair<Outcome, milliseconds>> byServer;
  std::mutex mu;
  // One clock for each thread. The pool's own thread sees a clock that stands still, so with these
  // scripts a 4000 ms probe is not set aside, though the limit for a 4 second time-out is 500 ms.
  std::map<std::thread::id, std::chrono::steady_clock::time_point> clocks;
  // Filled in the order in which threads reach the probe, which can differ from key order when
  // several run at once.
  std::vector<std::string> dsns;
  std::vector<std::string> explained;

  Prober prober() {
    Prober p;
    // The returned functions keep a pointer to this Estate, so it must outlive every run that uses
    // them. That holds while no stop flag is passed, since the pool then joins all its threads.
    p.now = [this] {
      std::lock_guard lock(mu);
      // A thread not seen before starts at the clock's epoch. A thread id used again goes on from
      // its old time, which does no harm because durations are differences.
      return clocks[std::this_thread::get_id()];
    };
    p.probe = [this](const std::string& dsn) {
      std::lock_guard lock(mu);
      dsns.push_back(dsn);
      for (auto& [server, scripted] : byServer) {
        // The 4 is the time-out in seconds and must equal `opts.timeout`. With another value no
        // entry matches and the probe reports "unexpected" with the string it got.
        if (dsn == estateDSN(server, 4)) {
          // The pool reads `now` before and after the probe on this same thread, so the measured
          // duration is exactly the scripted one: 1500 ms is printed as 1.500s, whatever the
          // machine's load.
          clocks[std::this_thread::get_id()] += scripted.second;
          return scripted.first;
        }
      }
      // An unscripted string becomes a visible failure in the report, so the comparison of the
      // output shows what was asked for.
      return failed(Step::Open, "unexpected " + dsn);
    };
    // Called with the configured server name, and only for outcomes that need an explanation, so
    // `explained` records which servers the pool chose to explain.
    p.facts = [this](const std::string& fqdn) {
      std::lock_guard lock(mu);
      explained.push_back(fqdn);
      KerberosFacts f;
      // Cuts an instance or port off: "db02\SQL2019" and "db03,1433" give "db02" and "db03".
      // Without either, `find_first_of` returns npos and `substr` keeps the whole name.
      const std::string host = fqdn.substr(0, fqdn.find_first_of("\\,"));
      f.spn = "MSSQLSvc/" + host + ":1433";
      f.name.asked = f.name.canonical = host;
      f.tickets.cache = "FILE:/tmp/cc";
      f.tickets.tgt = "krbtgt/T@T";
      // The ticket ends at 100 and the time is 50, so it is still valid and the explanation goes
      // on to the KDC's answer. 100 seconds after the epoch is the 00:01:40 in the expected texts.
      f.tickets.tgtEnd = 100;
      f.now = 50;
      f.kdc.asked = true;
      f.kdc.principal = f.spn + "@T";
      f.kdc.error = "Server not found in Kerberos database";
      return f;
    };
    return p;
  }
};

// Starts with no error and no findings; tests add those afterwards. The result of `add` is
// dropped, so callers pass distinct keys.
c2::Load loadOf(std::vector<std::pair<std::string, std::string>> keyServer) {
  c2::Load load;
  for (auto& [key, server] : keyServer) {
    c2::Connection c;
    c.Key = key;
    c.Server = server;
    (void)load.connections.add(c);
  }
  return load;
}

// Covers each kind of row in one table. The keys are given out of order, "z-last" first, to show
// that rows follow the key and not the load. The status is 1 because some servers did not answer.
TEST(Estate, TableSummaryAndStatus) {
  Estate e;
  e.byServer["db01"] = {answered("KERBEROS", "DB01"), milliseconds(120)};
  e.byServer["db02\\SQL2019"] = {answered("NTLM", "DB02\\SQL2019"), milliseconds(1500)};
  // Only the text before the line break may reach the table. At 30 ms plus the 250 ms margin it is
  // far below 4 seconds, so this counts as failed.
  e.byServer["db03,1433"] = {failed(Step::ServerName, "42000: Login failed for user ''. (18456)\nsecond line"),
                             milliseconds(30)};
  // Counts as timed out by its duration alone, since 4000 ms plus the margin reaches the 4 second
  // limit; the text does not begin with a time-out code.
  e.byServer["db04"] = {failed(Step::ServerName, "08S01: Unable to connect"), milliseconds(4000)};
  e.byServer["db05"] = {failed(Step::Open, "invalid port \"0\""), milliseconds(0)};
  e.byServer["db06"] = {answered("KERBEROS", "DB06"), milliseconds(2)};
  c2::Load load = loadOf(
      {{"z-last", "db06"}, {"a", "db01"}, {"b", "db02\\SQL2019"}, {"c", "db03,1433"}, {"d", "db04"}, {"e", "db05"}});
  // A finding goes to `err` as a log line and leaves the table and the status untouched.
  load.findings = {{c2::Rule::DuplicateKey, "duplicate key: 'a'", {}, {}}};
  Options opts;
  opts.config = true;
  opts.timeout = 4;
  opts.parallel = 3;
  std::ostringstream out, err;
  EXPECT_EQ(runEstate(load, opts, e.prober(), out, err, fixedTime), 1);
  EXPECT_EQ(err.str(), "2024/03/07 09:05:01 duplicate key: 'a'\n");
  EXPECT_EQ(out.str(),
            "KEY     SERVER        RESULT                                                                              "
            "                                     AUTH      ENCRYPT  INTERFACE  SERVER NAME   TIME\n"
            "a       db01          ok                                                                                  "
            "                                     KERBEROS  TRUE     ODBC       DB01          0.120s\n"
            "b       db02\\SQL2019  ok; not Kerberos: KDC: Server not found in Kerberos database (MSSQLSvc/db02:1433)  "
            "                                      NTLM      TRUE     ODBC       DB02\\SQL2019  1.500s\n"
            "c       db03,1433     42000: Login failed for user ''. (18456); not Kerberos: KDC: Server not found in "
            "Kerberos database (MSSQLSvc/db03:1433)  -         -        -          -             0.030s\n"
            "d       db04          08S01: Unable to connect                                                            "
            "                                     -         -        -          -             4.000s\n"
            "e       db05          sql.open: invalid port \"0\"                                                        "
            "                                       -         -        -          -             0.000s\n"
            "z-last  db06          ok                                                                                  "
            "                                     KERBEROS  TRUE     ODBC       DB06          0.002s\n"
            "probed 6: 3 ok, 2 failed, 1 timed out; 2 KERBEROS, 1 NTLM\n");
  // The time-out is in every connection string; only the login that was
  // not Kerberos and the refused one are explained.
  EXPECT_EQ(e.dsns.size(), 6u);
  // Three threads append here in no fixed order, so the names are sorted before the comparison.
  std::sort(e.explained.begin(), e.explained.end());
  EXPECT_EQ(e.explained, (std::vector<std::string>{"db02\\SQL2019", "db03,1433"}));
}

// One load is reported first as JSON and then as a table with explanations. The key with a quote
// in it checks the escaping. A failed server has "error" in place of the connection's fields, and
// "notKerberos" appears just where there is an explanation.
TEST(Estate, JSONAndExplanations) {
  Estate e;
  e.byServer["db01"] = {answered("KERBEROS", "DB01"), milliseconds(120)};
  e.byServer["db02"] = {answered("NTLM", "DB02"), milliseconds(7)};
  e.byServer["db03"] = {failed(Step::ServerName, "08S01: Unable to connect"), milliseconds(4000)};
  c2::Load load = loadOf({{"a", "db01"}, {"b", "db02"}, {"c\"3", "db03"}});
  load.findings = {{c2::Rule::InvalidKey, "invalid key: '-x'", {}, {}}};
  Options opts;
  opts.config = true;
  opts.timeout = 4;
  opts.explain = true;
  opts.json = true;
  std::ostringstream out, err;
  EXPECT_EQ(runEstate(load, opts, e.prober(), out, err, fixedTime), 1);
  EXPECT_EQ(out.str(),
            "{\n  \"servers\": [\n"
            "    {\"key\": \"a\", \"server\": \"db01\", \"ok\": true, \"timedOut\": false, \"result\": \"ok\", "
            "\"auth\": \"KERBEROS\", \"encrypt\": \"TRUE\", \"interface\": \"ODBC\", \"serverName\": \"DB01\", "
            "\"clientVersion\": 7, \"milliseconds\": 120},\n"
            "    {\"key\": \"b\", \"server\": \"db02\", \"ok\": true, \"timedOut\": false, \"result\": \"ok; not "
            "Kerberos: KDC: Server not found in Kerberos database (MSSQLSvc/db02:1433)\", \"auth\": \"NTLM\", "
            "\"encrypt\": \"TRUE\", \"interface\": \"ODBC\", \"serverName\": \"DB02\", \"clientVersion\": 7, "
            "\"milliseconds\": 7, \"notKerberos\": \"KDC: Server not found in Kerberos database "
            "(MSSQLSvc/db02:1433)\", \"explanation\": [\"service principal asked for: MSSQLSvc/db02:1433\", "
            "\"forward: db02 resolves to  (canonical name db02)\", \"ticket cache: FILE:/tmp/cc\", "
            "\"ticket-granting ticket: krbtgt/T@T, valid until 1970-01-01 00:01:40 UTC\", \"KDC: no service "
            "ticket for MSSQLSvc/db02:1433@T: Server not found in Kerberos database\"]},\n"
            "    {\"key\": \"c\\\"3\", \"server\": \"db03\", \"ok\": false, \"timedOut\": true, \"result\": \"08S01: "
            "Unable to connect\", \"error\": \"08S01: Unable to connect\", \"milliseconds\": 4000}\n"
            "  ],\n"
            "  \"summary\": {\"probed\": 3, \"ok\": 2, \"failed\": 0, \"timedOut\": 1, \"auth\": {\"KERBEROS\": 1, "
            "\"NTLM\": 1}},\n"
            "  \"findings\": [\"invalid key: '-x'\"]\n"
            "}\n");

  // The second run probes everything again. The thread clocks keep the times of the first run, and
  // durations still come out the same as they are differences.
  opts.json = false;
  std::ostringstream table;
  EXPECT_EQ(runEstate(load, opts, e.prober(), table, err, fixedTime), 1);
  const std::string text = table.str();
  EXPECT_EQ(text.substr(text.find("probed ")),
            "probed 3: 2 ok, 0 failed, 1 timed out; 1 KERBEROS, 1 NTLM\n"
            "\n"
            "why not Kerberos for b:\n"
            "  service principal asked for: MSSQLSvc/db02:1433\n"
            "  forward: db02 resolves to  (canonical name db02)\n"
            "  ticket cache: FILE:/tmp/cc\n"
            "  ticket-granting ticket: krbtgt/T@T, valid until 1970-01-01 00:01:40 UTC\n"
            "  KDC: no service ticket for MSSQLSvc/db02:1433@T: Server not found in Kerberos database\n");
}

// No server is probed in any block here, so the options need no matching time-out.
TEST(Estate, EmptyAndFailedLoads) {
  Estate e;
  Options opts;
  opts.config = true;
  {
    std::ostringstream out, err;
    // With no results, "every server answered" holds trivially, so an empty load gives status 0
    // and a table of just the header and the summary.
    EXPECT_EQ(runEstate(c2::Load{}, opts, e.prober(), out, err, fixedTime), 0);
    EXPECT_EQ(out.str(),
              "KEY  SERVER  RESULT  AUTH  ENCRYPT  INTERFACE  SERVER NAME  TIME\n"
              "probed 0: 0 ok, 0 failed, 0 timed out\n");
    EXPECT_EQ(err.str(), "");
  }
  {
    c2::Load load;
    // The load's error also comes back as a finding, so the JSON has it twice, under "error" and
    // in "findings", and `err` gets one line.
    load.error = base::Error("x.hcl:1,1-2: Invalid character; ...");
    std::ostringstream out, err;
    opts.json = true;
    EXPECT_EQ(runEstate(load, opts, e.prober(), out, err, fixedTime), 1);
    // A consumer always has a document, with the load's failure inside.
    EXPECT_EQ(out.str(),
              "{\n  \"servers\": [],\n  \"summary\": {\"probed\": 0, \"ok\": 0, \"failed\": 0, \"timedOut\": 0, "
              "\"auth\": {}},\n  \"error\": \"x.hcl:1,1-2: Invalid character; ...\",\n"
              "  \"findings\": [\"x.hcl:1,1-2: Invalid character; ...\"]\n}\n");
    EXPECT_EQ(err.str(), "2024/03/07 09:05:01 x.hcl:1,1-2: Invalid character; ...\n");
    // The table form writes nothing but the failure's line.
    opts.json = false;
    std::ostringstream table, tableErr;
    EXPECT_EQ(runEstate(load, opts, e.prober(), table, tableErr, fixedTime), 1);
    EXPECT_EQ(table.str(), "");
    EXPECT_EQ(tableErr.str(), "2024/03/07 09:05:01 x.hcl:1,1-2: Invalid character; ...\n");
    // Puts the JSON form back for the block that follows, as `opts` is shared by all of them.
    opts.json = true;
  }
  {
    std::ostringstream out, err;
    EXPECT_EQ(runEstate(c2::Load{}, opts, e.prober(), out, err, fixedTime), 0);
    EXPECT_EQ(out.str(),
              "{\n  \"servers\": [],\n  \"summary\": {\"probed\": 0, \"ok\": 0, \"failed\": 0, \"timedOut\": 0, "
              "\"auth\": {}},\n  \"findings\": []\n}\n");
  }
  EXPECT_TRUE(e.dsns.empty());
}

// One control sequence comes from the configuration's key and one from the server's own answer;
// both must be quoted. Widths are taken after quoting: the quoted key has 12 characters, so the
// KEY column takes 14 with its two blanks.
TEST(Estate, ControlCharactersInNamesAreQuoted) {
  Estate e;
  e.byServer["db01"] = {answered("KERBEROS", "S\x1b[2J"), milliseconds(1)};
  Options opts;
  opts.config = true;
  opts.timeout = 4;
  std::ostringstream out, err;
  EXPECT_EQ(runEstate(loadOf({{"\x1b]0;x\x07", "db01"}}), opts, e.prober(), out, err, fixedTime), 0);
  EXPECT_EQ(out.str(),
            "KEY           SERVER  RESULT  AUTH      ENCRYPT  INTERFACE  SERVER NAME  TIME\n"
            "\"\\x1b]0;x\\a\"  db01    ok      KERBEROS  TRUE     ODBC       \"S\\x1b[2J\"   0.001s\n"
            "probed 1: 1 ok, 0 failed, 0 timed out; 1 KERBEROS\n");
}

// A name that would connect somewhere else is refused without a probe and
// counts as failed; nothing explains it.
TEST(Estate, RefusedServerNames) {
  // Just "db01" is scripted, and the other three names must not reach the probe. Their rows keep a
  // duration of zero and, even with `explain` set, no explanation block follows.
  Estate e;
  e.byServer["db01"] = {answered("KERBEROS", "DB01"), milliseconds(5)};
  c2::Load load = loadOf({{"a", "db01"}, {"b", ",1433"}, {"c", "127.0.0.1,51621,5"}, {"d", "db\x1b]0;x\x07"}});
  Options opts;
  opts.config = true;
  opts.timeout = 4;
  opts.explain = true;
  std::ostringstream out, err;
  EXPECT_EQ(runEstate(load, opts, e.prober(), out, err, fixedTime), 1);
  EXPECT_EQ(out.str(),
            "KEY  SERVER             RESULT                                                                            "
            "            AUTH      ENCRYPT  INTERFACE  SERVER NAME  TIME\n"
            "a    db01               ok                                                                                "
            "            KERBEROS  TRUE     ODBC       DB01         0.005s\n"
            "b    ,1433              server name \",1433\": no computer name before \",\"                              "
            "                -         -        -          -            0.000s\n"
            "c    127.0.0.1,51621,5  server name \"127.0.0.1,51621,5\": the instance \"51621\" is a number; the port "
            "comes once, last  -         -        -          -            0.000s\n"
            "d    \"db\\x1b]0;x\\a\"     server name \"db\\x1b]0;x\\a\": \"db\\x1b]0;x\\a\" is not a host name or an "
            "IPv4 address              -         -        -          -            0.000s\n"
            "probed 4: 1 ok, 3 failed, 0 timed out; 1 KERBEROS\n");
  // The whole list can be compared here without sorting because a single probe is expected.
  EXPECT_EQ(e.dsns, (std::vector<std::string>{estateDSN("db01", 4)}));
  EXPECT_TRUE(e.explained.empty());

  opts.json = true;
  std::ostringstream json;
  EXPECT_EQ(runEstate(loadOf({{"b", ",1433"}}), opts, e.prober(), json, err, fixedTime), 1);
  EXPECT_EQ(json.str(),
            "{\n  \"servers\": [\n"
            "    {\"key\": \"b\", \"server\": \",1433\", \"ok\": false, \"timedOut\": false, \"result\": \"server "
            "name \\\",1433\\\": no computer name before \\\",\\\"\", \"error\": \"server name \\\",1433\\\": no "
            "computer name before \\\",\\\"\", \"milliseconds\": 0}\n"
            "  ],\n"
            "  \"summary\": {\"probed\": 1, \"ok\": 0, \"failed\": 1, \"timedOut\": 0, \"auth\": {}},\n"
            "  \"findings\": []\n"
            "}\n");
}

// A clock that stands still unless a test moves it, shared by the pool and
// every probe thread.
struct StillClock {
  // The pool's thread and the probe threads read the time at once, while a test may be moving it.
  std::mutex mu;
  std::chrono::steady_clock::time_point t;
  std::chrono::steady_clock::time_point now() {
    std::lock_guard lock(mu);
    return t;
  }
  void advance(std::chrono::steady_clock::duration d) {
    std::lock_guard lock(mu);
    t += d;
  }
};

// Numbers start at 100 so that, up to 900 servers, all keys have three digits and text order
// equals numeric order; "k2" would sort after "k10".
std::vector<std::pair<std::string, std::string>> numberedServers(int n) {
  std::vector<std::pair<std::string, std::string>> servers;
  for (int i = 0; i < n; ++i) servers.emplace_back("k" + std::to_string(100 + i), "s" + std::to_string(i));
  return servers;
}

// Each probe waits until `parallel` probes run at once (or the last ones
// have started), so the pool is seen full in every round; the clock stands
// still, so no probe is set aside and `parallel` is the most there can be.
TEST(Estate, ThePoolProbesEachServerOnceAndRunsExactlyNAtATime) {
  for (int parallel : {1, 3, 8}) {
    auto clock = std::make_shared<StillClock>();
    std::mutex mu;
    std::condition_variable cv;
    // `running` is the present number of probes, `most` its highest value and `started` the total;
    // all are guarded by `mu`.
    int running = 0, most = 0, started = 0;
    std::map<std::string, int> seen;
    Prober p;
    p.now = [clock] { return clock->now(); };
    // A probe leaves when it sees `running` at `parallel`. Leaving lowers `running`, so the others
    // wait again until the pool fills the free place. The last ones cannot fill the pool any more,
    // and `started == 40` lets them go.
    p.probe = [&](const std::string& dsn) {
      std::unique_lock lock(mu);
      ++started;
      most = std::max(most, ++running);
      ++seen[dsn];
      cv.notify_all();
      // The bound only keeps a broken pool from hanging the test.
      const bool full =
          cv.wait_for(lock, std::chrono::seconds(20), [&] { return running == parallel || started == 40; });
      --running;
      return full ? answered("KERBEROS", "S") : failed(Step::ServerName, "the pool never filled");
    };
    Options opts;
    opts.parallel = parallel;
    Probed probed = probeAll(loadOf(numberedServers(40)).connections, opts, p);
    ASSERT_EQ(probed.results.size(), 40u);
    EXPECT_FALSE(probed.interrupted);
    EXPECT_EQ(probed.results.front().key, "k100");
    EXPECT_EQ(probed.results.back().key, "k139");
    for (const ServerResult& r : probed.results) EXPECT_EQ(r.outcome.failed, Step::Done) << r.key;
    // 40 distinct connection strings, each counted once, show that no server was skipped or probed
    // twice.
    EXPECT_EQ(seen.size(), 40u);
    for (const auto& [dsn, n] : seen) EXPECT_EQ(n, 1) << dsn;
    // Checks both sides: a higher value would mean the pool broke its limit, a lower one that it
    // left places empty.
    EXPECT_EQ(most, parallel);
  }
}

// Probes that run long (silent servers) give their place up, so their waits
// overlap. The pool decides by the injected clock: while it stands still,
// two probes at work keep the next from starting however long they take;
// each time it moves past the eighth of the time-out the two are set aside
// and two more start, until all six run at once.
TEST(Estate, ProbesThatOnlyWaitMakeRoomForOthers) {
  auto clock = std::make_shared<StillClock>();
  std::mutex mu;
  std::condition_variable cv;
  // `looks` counts readings of the clock since the last move, and `movedAt` holds the value of
  // `started` at that move, so that the clock moves once for each pair.
  int started = 0, running = 0, most = 0, looks = 0, movedAt = 0;
  std::vector<std::chrono::steady_clock::duration> startedAt;
  Prober p;
  // Locks `mu` first and the clock's own mutex inside it, the same order as in the probe below;
  // the reverse order in either place could deadlock.
  p.now = [&, clock] {
    std::lock_guard lock(mu);
    // After many looks of the pool at two new probes at work, the clock
    // moves on by the whole time-out: only then may the next ones start.
    if ((started == 2 || started == 4) && movedAt != started && ++looks == 20) {
      // One second is well past the 125 ms after which a probe with a 1 second time-out is set
      // aside. Counting at 2 and 4 starts, and not at 3, keeps the clock from moving between the
      // two starts of a pair.
      clock->advance(std::chrono::seconds(1));
      movedAt = started;
      looks = 0;
    }
    return clock->now();
  };
  p.probe = [&](const std::string&) {
    std::unique_lock lock(mu);
    ++started;
    // Taken under `mu`, so the entries stand in order of start and the clock cannot be moved by
    // `now` between the count and this reading.
    startedAt.push_back(clock->now().time_since_epoch());
    most = std::max(most, ++running);
    cv.notify_all();
    // The bound only keeps a broken pool from hanging the test.
    const bool all = cv.wait_for(lock, std::chrono::seconds(20), [&] { return started == 6; });
    --running;
    return all ? answered("KERBEROS", "S") : failed(Step::ServerName, "not all started");
  };
  Options opts;
  opts.parallel = 2;
  opts.timeout = 1;
  Probed probed = probeAll(loadOf(numberedServers(6)).connections, opts, p);
  ASSERT_EQ(probed.results.size(), 6u);
  for (const ServerResult& r : probed.results) EXPECT_EQ(r.outcome.failed, Step::Done) << r.key;
  EXPECT_EQ(most, 6);
  // Two more started each time the injected clock said the two before had
  // run long enough, and never because some real time had gone by.
  using std::chrono::seconds;
  EXPECT_EQ(startedAt, (std::vector<std::chrono::steady_clock::duration>{seconds(0), seconds(0), seconds(1), seconds(1),
                                                                         seconds(2), seconds(2)}));
}

// Probes held until the test lets them go, and a stop set by the third
// probe when it starts: a, the quick one, has finished by then; b and c are
// still running; d never starts.
struct HeldEstate {
  // Kept apart from HeldEstate and owned jointly, because after a stop the pool detaches its
  // threads and a held probe may still use the mutex and the condition after `probeAll` has
  // returned.
  struct Shared {
    std::mutex mu;
    std::condition_variable cv;
    bool released = false;
    int ended = 0;
  };
  std::shared_ptr<Shared> shared = std::make_shared<Shared>();
  std::shared_ptr<StillClock> clock = std::make_shared<StillClock>();
  StopFlag stop{false};

  Prober prober() {
    Prober p;
    p.now = [clock = clock] { return clock->now(); };
    // `stop` is a plain pointer, unlike the shared parts. It is written by the db03 probe alone,
    // and the pool cannot report a stop before that write, so the HeldEstate still exists then.
    p.probe = [shared = shared, stop = &stop](const std::string& dsn) {
      if (dsn == estateDSN("db01", 4)) return answered("KERBEROS", "DB01");
      std::unique_lock lock(shared->mu);
      // With two places, db02 held and the clock still, db03 can start only once db01 is done.
      // From then on db02 and db03 fill both places, so db04 cannot start. This makes the split
      // into finished and unfinished the same on every run.
      if (dsn == estateDSN("db03", 4)) *stop = true;
      // The bound only keeps a broken pool from hanging the test.
      shared->cv.wait_for(lock, std::chrono::seconds(20), [&] { return shared->released; });
      ++shared->ended;
      shared->cv.notify_all();
      return failed(Step::ServerName, "08S01: Unable to connect");
    };
    return p;
  }

  // Lets the held probes end and waits until they have.
  void release() {
    // To be called after the pool has returned: released earlier, the held probes could finish and
    // appear among the results. The wait is for two, db02 and db03.
    std::unique_lock lock(shared->mu);
    shared->released = true;
    shared->cv.notify_all();
    shared->cv.wait_for(lock, std::chrono::seconds(20), [&] { return shared->ended == 2; });
  }
};

c2::Load heldLoad() { return loadOf({{"a", "db01"}, {"b", "db02"}, {"c", "db03"}, {"d", "db04"}}); }

TEST(Estate, AStopReportsWhatFinished) {
  Options opts;
  opts.config = true;
  opts.timeout = 4;
  opts.parallel = 2;
  {
    HeldEstate held;
    Probed probed = probeAll(heldLoad().connections, opts, held.prober(), &held.stop);
    // Comes before the checks because a failed ASSERT leaves the test at once and would leave the
    // probes held until their bound runs out.
    held.release();
    EXPECT_TRUE(probed.interrupted);
    ASSERT_EQ(probed.results.size(), 1u);
    EXPECT_EQ(probed.results[0].key, "a");
    // Probes that were running and the one that never started are listed together, in key order.
    EXPECT_EQ(probed.unfinished, (std::vector<std::string>{"b", "c", "d"}));
  }
  {
    HeldEstate held;
    std::ostringstream out, err;
    const int status = runEstate(heldLoad(), opts, held.prober(), out, err, fixedTime, &held.stop);
    held.release();
    // The status is 1 although the one reported server answered, since an interrupted run does not
    // count as a success.
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out.str(),
              "KEY  SERVER  RESULT  AUTH      ENCRYPT  INTERFACE  SERVER NAME  TIME\n"
              "a    db01    ok      KERBEROS  TRUE     ODBC       DB01         0.000s\n"
              "probed 1 of 4 (interrupted): 1 ok, 0 failed, 0 timed out; 1 KERBEROS\n");
    EXPECT_EQ(err.str(), "");
  }
  {
    HeldEstate held;
    opts.json = true;
    std::ostringstream out, err;
    const int status = runEstate(heldLoad(), opts, held.prober(), out, err, fixedTime, &held.stop);
    held.release();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(
        out.str(),
        "{\n  \"servers\": [\n"
        "    {\"key\": \"a\", \"server\": \"db01\", \"ok\": true, \"timedOut\": false, \"result\": \"ok\", "
        "\"auth\": \"KERBEROS\", \"encrypt\": \"TRUE\", \"interface\": \"ODBC\", \"serverName\": \"DB01\", "
        "\"clientVersion\": 7, \"milliseconds\": 0}\n"
        "  ],\n"
        "  \"summary\": {\"probed\": 1, \"ok\": 1, \"failed\": 0, \"timedOut\": 0, \"auth\": {\"KERBEROS\": 1}},\n"
        "  \"interrupted\": true,\n"
        "  \"unfinished\": [\"b\", \"c\", \"d\"],\n"
        "  \"findings\": []\n"
        "}\n");
  }
}

// The server answers in each case, so the status of 1 comes from the failed write alone. The log
// line goes to `err`, a separate stream that still works.
TEST(Estate, AFailedWriteOfTheReportIsOneLineAndStatus1) {
  Estate e;
  e.byServer["db01"] = {answered("KERBEROS", "DB01"), milliseconds(5)};
  struct Case {
    bool json;
    // Whether the stream's buffer keeps the system's reason. Without one, the report falls back to
    // the general stream error, whose text is "iostream error".
    bool withReason;
    std::string want;
  } cases[] = {
      {false, true, "2024/03/07 09:05:01 write the table to standard output: no space left on device\n"},
      {true, true, "2024/03/07 09:05:01 write the JSON document to standard output: no space left on device\n"},
      {false, false, "2024/03/07 09:05:01 write the table to standard output: iostream error\n"},
  };
  for (const Case& c : cases) {
    testsupport::FullBuf full;
    testsupport::BrokenBuf broken;
    // The two buffers are different types, so one arm is cast to the common base to give the
    // conditional a single type. Both are declared before `out` and so outlive it.
    std::ostream out(c.withReason ? static_cast<std::streambuf*>(&full) : &broken);
    std::ostringstream err;
    Options opts;
    opts.config = true;
    opts.timeout = 4;
    opts.json = c.json;
    EXPECT_EQ(runEstate(loadOf({{"a", "db01"}}), opts, e.prober(), out, err, fixedTime), 1);
    EXPECT_EQ(err.str(), c.want);
  }
}

}  // namespace
}  // namespace probe
