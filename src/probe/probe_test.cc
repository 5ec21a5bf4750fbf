#include "probe/probe.h"
#include "probe/fixed_time_testing.h"
#include "probe/session.h"

#include <gtest/gtest.h>

#include <sstream>

#include "sql/driver.h"

namespace probe {
namespace {

// A client that answers the two queries as scripted and records them.
struct Script {
  std::vector<sql::Column> first, second;
  std::vector<std::string> queries;
  bool opened = false;
};
Script script;

class ScriptConn : public sql::Conn {
 public:
  base::Result<std::vector<sql::Column>> queryRow(std::string_view q) override {
    script.queries.emplace_back(q);
    return script.queries.size() == 1 ? script.first : script.second;
  }
};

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
      {{"db01 "},
       {{"", std::string("NTLM")}, {"", std::string("-3")}, {"", std::string("")}, {"", std::string("FALSE")}},
       "2024/03/07 09:05:01 fqdn: db01 \n"
       "2024/03/07 09:05:01 connection string: sqlserver://db01%20?app+name=dbprobe.exe\n"
       "2024/03/07 09:05:01 @@SERVERNAME: DB01\\SQL2019\n"
       "2024/03/07 09:05:01 auth: 'NTLM';  encrypt: 'FALSE';  interface: '';  version: -3\n",
       0},
      {{"db01"},
       {{"", std::string("SQL")}, {"", int64_t{7}}, {"", sql::Value()}, {"", std::string("FALSE")}},
       "2024/03/07 09:05:01 fqdn: db01\n"
       "2024/03/07 09:05:01 connection string: sqlserver://db01?app+name=dbprobe.exe\n"
       "2024/03/07 09:05:01 @@SERVERNAME: DB01\\SQL2019\n"
       "2024/03/07 09:05:01 column 2 is NULL and cannot be read into text\n",
       1},
      {{}, {}, "2024/03/07 09:05:01 usage: dbprobe.exe fqdn\n", 0},
      // Only the option words count: "-h" is still a server name, and
      // -explain adds nothing to a Kerberos login.
      {{"-h"},
       {{"", std::string("KERBEROS")}, {"", int64_t{7}}, {"", std::string("ODBC")}, {"", std::string("TRUE")}},
       "2024/03/07 09:05:01 fqdn: -h\n"
       "2024/03/07 09:05:01 connection string: sqlserver://-h?app+name=dbprobe.exe\n"
       "2024/03/07 09:05:01 @@SERVERNAME: DB01\\SQL2019\n"
       "2024/03/07 09:05:01 auth: 'KERBEROS';  encrypt: 'TRUE';  interface: 'ODBC';  version: 7\n",
       0},
      {{"-explain", "db01", "-config"},
       {{"", std::string("KERBEROS")}, {"", int64_t{7}}, {"", std::string("ODBC")}, {"", std::string("TRUE")}},
       "2024/03/07 09:05:01 fqdn: db01\n"
       "2024/03/07 09:05:01 connection string: sqlserver://db01?app+name=dbprobe.exe\n"
       "2024/03/07 09:05:01 @@SERVERNAME: DB01\\SQL2019\n"
       "2024/03/07 09:05:01 auth: 'KERBEROS';  encrypt: 'TRUE';  interface: 'ODBC';  version: 7\n",
       0},
      {{"-explain"}, {}, "2024/03/07 09:05:01 usage: dbprobe.exe fqdn\n", 0},
      {{"-config", "db01"}, {},
       "2024/03/07 09:05:01 -config probes the configured servers and takes no server name: \"db01\"\n", 1},
  };
  for (const Case& c : cases) {
    script = Script{};
    script.first = {{"", std::string("DB01\\SQL2019")}};
    script.second = c.second;
    std::ostringstream err;
    EXPECT_EQ(run(c.args, err, fixedTime), c.status);
    EXPECT_EQ(err.str(), c.want);
    if (c.args.empty() || c.want.find("fqdn: ") == std::string::npos) {
      EXPECT_FALSE(script.opened);
      continue;
    }
    ASSERT_EQ(script.queries.size(), 2u);
    EXPECT_EQ(script.queries[0], "SELECT @@SERVERNAME");
    EXPECT_EQ(script.queries[1], kSessionQuery);
  }
  EXPECT_EQ(kSessionQuery.size(), 212u);
}

}  // namespace
}  // namespace probe
