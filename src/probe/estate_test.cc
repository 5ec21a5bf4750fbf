#include "probe/estate.h"
#include "probe/fixed_time_testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

namespace probe {
namespace {

using std::chrono::milliseconds;

using testing::fixedTime;

Outcome answered(std::string scheme, std::string name) {
  Outcome o;
  o.serverName = std::move(name);
  o.authScheme = std::move(scheme);
  o.encryptOption = "TRUE";
  o.interfaceName = "ODBC";
  o.clientVersion = 7;
  return o;
}

Outcome failed(Step step, std::string text) {
  Outcome o;
  o.failed = step;
  o.error = base::Error(std::move(text));
  return o;
}

// A scripted estate: each connection string gets a fixed outcome and a
// fixed duration, read from a clock that only the probe advances.
struct Estate {
  std::map<std::string, std::pair<Outcome, milliseconds>> byServer;
  std::mutex mu;
  std::map<std::thread::id, std::chrono::steady_clock::time_point> clocks;
  std::vector<std::string> dsns;
  std::vector<std::string> explained;

  Prober prober() {
    Prober p;
    p.now = [this] {
      std::lock_guard lock(mu);
      return clocks[std::this_thread::get_id()];
    };
    p.probe = [this](const std::string& dsn) {
      std::lock_guard lock(mu);
      dsns.push_back(dsn);
      for (auto& [server, scripted] : byServer) {
        if (dsn == estateDSN(server, 4)) {
          clocks[std::this_thread::get_id()] += scripted.second;
          return scripted.first;
        }
      }
      return failed(Step::Open, "unexpected " + dsn);
    };
    p.facts = [this](const std::string& fqdn) {
      std::lock_guard lock(mu);
      explained.push_back(fqdn);
      KerberosFacts f;
      const std::string host = fqdn.substr(0, fqdn.find_first_of("\\,"));
      f.spn = "MSSQLSvc/" + host + ":1433";
      f.name.asked = f.name.canonical = host;
      f.tickets.cache = "FILE:/tmp/cc";
      f.tickets.tgt = "krbtgt/T@T";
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

TEST(Estate, TableSummaryAndStatus) {
  Estate e;
  e.byServer["db01"] = {answered("KERBEROS", "DB01"), milliseconds(120)};
  e.byServer["db02\\SQL2019"] = {answered("NTLM", "DB02\\SQL2019"), milliseconds(1500)};
  e.byServer["db03,1433"] = {failed(Step::ServerName, "42000: Login failed for user ''. (18456)\nsecond line"),
                             milliseconds(30)};
  e.byServer["db04"] = {failed(Step::ServerName, "08S01: Unable to connect"), milliseconds(4000)};
  e.byServer["db05"] = {failed(Step::Open, "invalid port \"0\""), milliseconds(0)};
  e.byServer["db06"] = {answered("KERBEROS", "DB06"), milliseconds(2)};
  c2::Load load = loadOf({{"z-last", "db06"}, {"a", "db01"}, {"b", "db02\\SQL2019"}, {"c", "db03,1433"},
                          {"d", "db04"}, {"e", "db05"}});
  load.messages = {"duplicate key: 'a'"};
  Options opts;
  opts.config = true;
  opts.timeout = 4;
  opts.parallel = 3;
  std::ostringstream out, err;
  EXPECT_EQ(runEstate(load, opts, e.prober(), out, err, fixedTime), 1);
  EXPECT_EQ(err.str(), "2024/03/07 09:05:01 duplicate key: 'a'\n");
  EXPECT_EQ(out.str(),
            "KEY     SERVER        RESULT                                                                                                                   AUTH      ENCRYPT  INTERFACE  SERVER NAME   TIME\n"
            "a       db01          ok                                                                                                                       KERBEROS  TRUE     ODBC       DB01          0.120s\n"
            "b       db02\\SQL2019  ok; not Kerberos: KDC: Server not found in Kerberos database (MSSQLSvc/db02:1433)                                        NTLM      TRUE     ODBC       DB02\\SQL2019  1.500s\n"
            "c       db03,1433     42000: Login failed for user ''. (18456); not Kerberos: KDC: Server not found in Kerberos database (MSSQLSvc/db03:1433)  -         -        -          -             0.030s\n"
            "d       db04          08S01: Unable to connect                                                                                                 -         -        -          -             4.000s\n"
            "e       db05          sql.open: invalid port \"0\"                                                                                               -         -        -          -             0.000s\n"
            "z-last  db06          ok                                                                                                                       KERBEROS  TRUE     ODBC       DB06          0.002s\n"
            "probed 6: 3 ok, 2 failed, 1 timed out; 2 KERBEROS, 1 NTLM\n");
  // The time-out is in every connection string; only the login that was
  // not Kerberos and the refused one are explained.
  EXPECT_EQ(e.dsns.size(), 6u);
  std::sort(e.explained.begin(), e.explained.end());
  EXPECT_EQ(e.explained, (std::vector<std::string>{"db02\\SQL2019", "db03,1433"}));
}

TEST(Estate, JSONAndExplanations) {
  Estate e;
  e.byServer["db01"] = {answered("KERBEROS", "DB01"), milliseconds(120)};
  e.byServer["db02"] = {answered("NTLM", "DB02"), milliseconds(7)};
  e.byServer["db\"3"] = {failed(Step::ServerName, "08S01: Unable to connect"), milliseconds(4000)};
  c2::Load load = loadOf({{"a", "db01"}, {"b", "db02"}, {"c", "db\"3"}});
  load.messages = {"invalid key: '-x'"};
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
            "    {\"key\": \"c\", \"server\": \"db\\\"3\", \"ok\": false, \"timedOut\": true, \"result\": \"08S01: "
            "Unable to connect\", \"error\": \"08S01: Unable to connect\", \"milliseconds\": 4000}\n"
            "  ],\n"
            "  \"summary\": {\"probed\": 3, \"ok\": 2, \"failed\": 0, \"timedOut\": 1, \"auth\": {\"KERBEROS\": 1, "
            "\"NTLM\": 1}},\n"
            "  \"findings\": [\"invalid key: '-x'\"]\n"
            "}\n");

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

TEST(Estate, EmptyAndFailedLoads) {
  Estate e;
  Options opts;
  opts.config = true;
  {
    std::ostringstream out, err;
    EXPECT_EQ(runEstate(c2::Load{}, opts, e.prober(), out, err, fixedTime), 0);
    EXPECT_EQ(out.str(),
              "KEY  SERVER  RESULT  AUTH  ENCRYPT  INTERFACE  SERVER NAME  TIME\n"
              "probed 0: 0 ok, 0 failed, 0 timed out\n");
    EXPECT_EQ(err.str(), "");
  }
  {
    c2::Load load;
    load.error = base::Error("x.hcl:1,1-2: Invalid character; ...");
    std::ostringstream out, err;
    opts.json = true;
    EXPECT_EQ(runEstate(load, opts, e.prober(), out, err, fixedTime), 1);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "2024/03/07 09:05:01 x.hcl:1,1-2: Invalid character; ...\n");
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

TEST(Estate, ControlCharactersInNamesAreQuoted) {
  Estate e;
  e.byServer["\x1b]0;x\x07"] = {answered("KERBEROS", "S"), milliseconds(1)};
  Options opts;
  opts.config = true;
  opts.timeout = 4;
  std::ostringstream out, err;
  EXPECT_EQ(runEstate(loadOf({{"k", "\x1b]0;x\x07"}}), opts, e.prober(), out, err, fixedTime), 0);
  EXPECT_EQ(out.str(),
            "KEY  SERVER        RESULT  AUTH      ENCRYPT  INTERFACE  SERVER NAME  TIME\n"
            "k    \"\\x1b]0;x\\a\"  ok      KERBEROS  TRUE     ODBC       S            0.001s\n"
            "probed 1: 1 ok, 0 failed, 0 timed out; 1 KERBEROS\n");
}

TEST(Estate, ThePoolProbesEachServerOnceAndNeverMoreThanNAtATime) {
  for (int parallel : {1, 3, 8}) {
    std::mutex mu;
    int running = 0, most = 0;
    std::map<std::string, int> seen;
    Prober p;
    p.probe = [&](const std::string& dsn) {
      {
        std::lock_guard lock(mu);
        most = std::max(most, ++running);
        ++seen[dsn];
      }
      std::this_thread::sleep_for(milliseconds(2));
      std::lock_guard lock(mu);
      --running;
      return answered("KERBEROS", "S");
    };
    std::vector<std::pair<std::string, std::string>> servers;
    for (int i = 0; i < 40; ++i) servers.emplace_back("k" + std::to_string(100 + i), "s" + std::to_string(i));
    Options opts;
    opts.parallel = parallel;
    auto results = probeAll(loadOf(servers).connections, opts, p);
    ASSERT_EQ(results.size(), 40u);
    EXPECT_EQ(results.front().key, "k100");
    EXPECT_EQ(results.back().key, "k139");
    EXPECT_EQ(seen.size(), 40u);
    for (const auto& [dsn, n] : seen) EXPECT_EQ(n, 1) << dsn;
    EXPECT_LE(most, parallel);
  }
}

// Probes that run long (silent servers) give their place up, so their waits
// overlap: six probes that each wait until all six have started can only
// finish when the pool lets more than `parallel` run at once.
TEST(Estate, ProbesThatOnlyWaitMakeRoomForOthers) {
  std::mutex mu;
  std::condition_variable cv;
  int started = 0, running = 0, most = 0;
  Prober p;
  p.probe = [&](const std::string&) {
    std::unique_lock lock(mu);
    ++started;
    most = std::max(most, ++running);
    cv.notify_all();
    // The bound only keeps a broken pool from hanging the test.
    const bool all = cv.wait_for(lock, std::chrono::seconds(20), [&] { return started == 6; });
    --running;
    return all ? answered("KERBEROS", "S") : failed(Step::ServerName, "not all started");
  };
  std::vector<std::pair<std::string, std::string>> servers;
  for (int i = 0; i < 6; ++i) servers.emplace_back("k" + std::to_string(i), "s" + std::to_string(i));
  Options opts;
  opts.parallel = 2;
  opts.timeout = 1;
  auto results = probeAll(loadOf(servers).connections, opts, p);
  ASSERT_EQ(results.size(), 6u);
  for (const ServerResult& r : results) EXPECT_EQ(r.outcome.failed, Step::Done) << r.key;
  EXPECT_EQ(most, 6);
}

}  // namespace
}  // namespace probe
