/*
 * Drives the whole probe through a scripted SQL driver and compares its log text, exit status and
 * queries, then loads a servers folder from an in-memory file system. The driver and connection
 * objects hold no state of their own: they read and write one global script, which each probe case
 * resets before it calls run(). The driver has to be registered as "sqlserver" first, because
 * probeServer() opens it by that name. A fixed clock gives the log lines a known prefix, so output
 * can be compared whole.
 */
#include "probe/probe.h"
#include "probe/testing/fixed_time.h"
#include "probe/session.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "sql/driver.h"
#include "testsupport/memory_fs.h"
#include "version/version.h"

namespace probe {
namespace {

// A client that answers the two queries as scripted and records them.
struct Script {
  // `first` answers the @@SERVERNAME query and `second` the session query. Values are matched by
  // position, so the cases leave the column names empty.
  std::vector<sql::Column> first, second;
  // Also the counter that decides which row comes next, so it must be empty when a case starts.
  std::vector<std::string> queries;
  // Set by open() alone. If it is still false after run(), the probe ended before it reached the
  // driver.
  bool opened = false;
};
// Global because the code under test makes its own connector and connection, and the test never
// holds a pointer to either.
Script script;

class ScriptConn : public sql::Conn {
 public:
  base::Result<std::vector<sql::Column>> queryRow(std::string_view q) override {
    // Recorded before the count is tested: the first query sees a size of 1 and gets `first`, a
    // later one gets `second`.
    script.queries.emplace_back(q);
    return script.queries.size() == 1 ? script.first : script.second;
  }
};

// One class plays both roles: the registered object is used as the driver, and open() hands out
// another instance as the connector.
class ScriptDriver : public sql::Driver, public sql::Connector {
 public:
  base::Result<std::unique_ptr<sql::Connector>> open(std::string_view) override {
    script.opened = true;
    return std::unique_ptr<sql::Connector>(std::make_unique<ScriptDriver>());
  }
  base::Result<std::unique_ptr<sql::Conn>> connect() override {
    return std::unique_ptr<sql::Conn>(std::make_unique<ScriptConn>());
  }
};

using testing::fixedTime;

TEST(ProbeRun, WritesTheLinesWithDateAndTime) {
  sql::Register("sqlserver", std::make_unique<ScriptDriver>());
  struct Case {
    std::vector<std::string> args;
    // The session row in the order of the query: auth_scheme, client_version,
    // client_interface_name, encrypt_option. The log line prints them in another order (auth,
    // encrypt, interface, version), so a mix-up shows. It is empty where the case ends before any
    // query.
    std::vector<sql::Column> second;
    std::string want;
    int status;
  } cases[] = {
      {{"db01\\SQL2019,1433", "extra"},
       {{"", std::string("KERBEROS")}, {"", int64_t{7}}, {"", std::string("ODBC")}, {"", std::string("TRUE")}},
       "2024/03/07 09:05:01 fqdn: db01\\SQL2019,1433\n"
       "2024/03/07 09:05:01 connection string: sqlserver://db01:1433/SQL2019?app+name=dbprobe.exe\n"
       "2024/03/07 09:05:01 @@SERVERNAME: DB01\\SQL2019\n"
       "2024/03/07 09:05:01 auth: 'KERBEROS';  encrypt: 'TRUE';  interface: 'ODBC';  version: 7\n",
       0},
      // A name that would connect somewhere else is refused before any
      // connection, after the two lines that show it.
      {{"db01 "},
       {},
       "2024/03/07 09:05:01 fqdn: db01 \n"
       "2024/03/07 09:05:01 connection string: sqlserver://db01%20?app+name=dbprobe.exe\n"
       "2024/03/07 09:05:01 server name \"db01 \": \"db01 \" is not a host name or an IPv4 address\n",
       1},
      {{",1433"},
       {},
       "2024/03/07 09:05:01 fqdn: ,1433\n"
       "2024/03/07 09:05:01 connection string: sqlserver://1433?app+name=dbprobe.exe\n"
       "2024/03/07 09:05:01 server name \",1433\": no computer name before \",\"\n",
       1},
      {{"127.0.0.1,99999"},
       {},
       "2024/03/07 09:05:01 fqdn: 127.0.0.1,99999\n"
       "2024/03/07 09:05:01 connection string: sqlserver://127.0.0.1:99999?app+name=dbprobe.exe\n"
       "2024/03/07 09:05:01 server name \"127.0.0.1,99999\": invalid port \"99999\": want 1 to 65535\n",
       1},
      {{"db01"},
       {{"", std::string("SQL")}, {"", int64_t{7}}, {"", sql::Value()}, {"", std::string("FALSE")}},
       "2024/03/07 09:05:01 fqdn: db01\n"
       "2024/03/07 09:05:01 connection string: sqlserver://db01?app+name=dbprobe.exe\n"
       "2024/03/07 09:05:01 @@SERVERNAME: DB01\\SQL2019\n"
       "2024/03/07 09:05:01 column 2 is NULL and cannot be read into text\n",
       1},
      // No name, or an empty one, is a usage error.
      {{}, {}, "2024/03/07 09:05:01 usage: dbprobe.exe fqdn\n", 2},
      {{""}, {}, "2024/03/07 09:05:01 usage: dbprobe.exe fqdn\n", 2},
      {{"", "db01"}, {}, "2024/03/07 09:05:01 usage: dbprobe.exe fqdn\n", 2},
      // Only the option words count: "-h" is still the server name (which
      // is no host name), and -explain adds nothing to a Kerberos login.
      {{"-h"},
       {},
       "2024/03/07 09:05:01 fqdn: -h\n"
       "2024/03/07 09:05:01 connection string: sqlserver://-h?app+name=dbprobe.exe\n"
       "2024/03/07 09:05:01 server name \"-h\": \"-h\" is not a host name or an IPv4 address\n",
       1},
      {{"-explain", "db01", "-config"},
       {{"", std::string("KERBEROS")}, {"", int64_t{7}}, {"", std::string("ODBC")}, {"", std::string("TRUE")}},
       "2024/03/07 09:05:01 fqdn: db01\n"
       "2024/03/07 09:05:01 connection string: sqlserver://db01?app+name=dbprobe.exe\n"
       "2024/03/07 09:05:01 @@SERVERNAME: DB01\\SQL2019\n"
       "2024/03/07 09:05:01 auth: 'KERBEROS';  encrypt: 'TRUE';  interface: 'ODBC';  version: 7\n",
       0},
      {{"-explain"}, {}, "2024/03/07 09:05:01 usage: dbprobe.exe fqdn\n", 2},
      // Usage errors end with status 2, not the probe's failure status.
      {{"-config", "db01"},
       {},
       "2024/03/07 09:05:01 -config probes the configured servers and takes no server name: \"db01\"\n",
       2},
      {{"-timeout=5"}, {}, "2024/03/07 09:05:01 -timeout=S goes with -config\n", 2},
      {{"-timeout=abc", "-config"}, {}, "2024/03/07 09:05:01 -timeout=abc: want 1 to 3600\n", 2},
  };
  for (const Case& c : cases) {
    // Without the reset, two queries left from the case before would make the next first query
    // number three, and it would be answered with the session row.
    script = Script{};
    script.first = {{"", std::string("DB01\\SQL2019")}};
    script.second = c.second;
    std::ostringstream err;
    EXPECT_EQ(run(c.args, err, fixedTime), c.status);
    EXPECT_EQ(err.str(), c.want);
    // The expected text picks the checks. The @@SERVERNAME line needs an answered query, so a case
    // without it must not have opened the driver. The NULL column case has the line and ends with
    // status 1, yet both queries were sent.
    if (c.want.find("@@SERVERNAME") == std::string::npos) {
      EXPECT_FALSE(script.opened) << c.want;
      continue;
    }
    // Fatal on purpose: the two lines below index into the vector.
    ASSERT_EQ(script.queries.size(), 2u);
    EXPECT_EQ(script.queries[0], "SELECT @@SERVERNAME");
    EXPECT_EQ(script.queries[1], kSessionQuery);
  }
  // The comparison above uses the constant on both sides and cannot notice an edit to it. The
  // length, tabs and line breaks included, can.
  EXPECT_EQ(kSessionQuery.size(), 212u);
}

// -version prints the name and version on `out` and connects nowhere, with
// or without a server name or -config beside it.
TEST(ProbeRun, VersionAlone) {
  // Registered here as well, so that this test does not depend on the other one having run.
  sql::Register("sqlserver", std::make_unique<ScriptDriver>());
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out, err;
  } cases[] = {
      {{"-version"}, 0, "dbprobe " + std::string(version::text()) + "\n", ""},
      {{"-version", "db01"}, 0, "dbprobe " + std::string(version::text()) + "\n", ""},
      {{"-config", "-version"}, 0, "dbprobe " + std::string(version::text()) + "\n", ""},
      {{"-version=yes"}, 2, "", "2024/03/07 09:05:01 -version=yes: -version takes no value\n"},
  };
  for (const Case& c : cases) {
    script = Script{};
    std::ostringstream out, err;
    EXPECT_EQ(run(c.args, out, err, fixedTime), c.status) << c.args.back();
    EXPECT_EQ(out.str(), c.out);
    EXPECT_EQ(err.str(), c.err);
    // Holds for the "db01" case too: a server name beside -version is not probed.
    EXPECT_FALSE(script.opened);
  }
}

// -config loads the servers folder beside the executable; one that is not
// there, or not a folder, is a failed load rather than an empty estate.
TEST(LoadServers, AFolderThatIsNotThereIsAFailedLoad) {
  using testsupport::native;
  // Shared by the cases, which build on each other: no path, then a file at it, then a folder.
  // Their order matters.
  testsupport::MemoryFs fs;
  // The folder that holds the executable, not the executable itself; "servers" is looked for
  // directly below it.
  const base::Result<std::string> exe = native("/w");
  fs.dir("/w");
  struct Case {
    std::string name;
    std::function<void()> setUp;
    std::string want;
  } cases[] = {
      {"missing", [] {}, "findhclfiles: lstat /w/servers: no such file or directory"},
      {"a file", [&] { fs.write("/w/servers", "x"); }, "findhclfiles: /w/servers is not a folder"},
      {"a folder",
       [&] {
         // The case before left a plain file under this name, which cannot also be a folder.
         fs.remove("/w/servers");
         fs.write("/w/servers/a.hcl", "server \"k\" {\n  server = \"db01\"\n}\n");
       },
       "loaded 1 file(s), 1 server(s)"},
  };
  for (const Case& c : cases) {
    c.setUp();
    c2::Load load = loadServers(fs, exe);
    // Folds both outcomes into one string, so a load that fails where counts are expected shows
    // its error text in the mismatch.
    const std::string got = load.error ? load.error->text()
                                       : "loaded " + std::to_string(load.files.size()) + " file(s), " +
                                             std::to_string(load.connections.size()) + " server(s)";
    // The expected text goes through native() as the folder did, so that the paths inside the
    // messages have the same form.
    EXPECT_EQ(got, native(c.want)) << c.name;
  }
}

}  // namespace
}  // namespace probe
