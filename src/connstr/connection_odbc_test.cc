#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "connstr/connection.h"
#include "connstr/machine.h"
#include "connstr/odbc.h"

namespace connstr {
namespace {

// A machine whose executable is C:\Tools\dbprobe.exe and whose installed
// ODBC drivers are `installed`.
Machine machineWith(std::vector<std::string> installed) {
  return Machine{[]() -> base::Result<std::string> { return std::string("dbprobe.exe"); },
                 [installed] { return chooseDriver(installed); }};
}

// A machine whose driver list cannot be read and whose executable is unknown.
Machine brokenMachine() {
  return Machine{
      []() -> base::Result<std::string> { return base::Fail(base::Error("no such file").wrap("os.executable")); },
      []() -> base::Result<std::string> {
        return base::Fail(base::Error("access is denied").wrap("openkey").wrap("getDrivers"));
      }};
}

struct Case {
  std::string name;
  Connection conn;
  Machine machine;
  std::string want;
};

void check(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    EXPECT_EQ(odbcString(c.conn, c.machine), c.want) << c.name << ": " << c.conn;
  }
}

Connection odbc(std::string fqdn) {
  Connection c;
  c.Driver = "odbc";
  c.FQDN = std::move(fqdn);
  return c;
}

const std::vector<std::string> kDriver18 = {"ODBC Driver 18 for SQL Server"};
const std::vector<std::string> kOnlyOthers = {"PostgreSQL Unicode", "MySQL ODBC 8.0 Driver"};

TEST(ODBCString, BuildsTheODBCForm) {
  std::vector<Case> cases;
  {
    Connection c = odbc(R"(db01\SQL2019,1433)");
    c.Database = "Sales";
    c.Application = "probe";
    c.DialTimeout = 5;
    c.ConnectTimeout = 10;
    cases.push_back({"preferred driver chosen", c, machineWith({"SQL Server", "ODBC Driver 17 for SQL Server"}),
                     R"(Driver={ODBC Driver 17 for SQL Server}; Server=db01\SQL2019,1433; )"
                     "Trusted_Connection=Yes; Database=Sales; App=probe; Timeout=15;"});
  }
  {
    Connection c = odbc("db01");
    c.Application = "probe";
    cases.push_back({"driver 18 asks for optional encryption", c, machineWith(kDriver18),
                     "Driver={ODBC Driver 18 for SQL Server}; Server=db01; "
                     "Trusted_Connection=Yes; App=probe; Encrypt=Optional;"});
  }
  {
    Connection c = odbc("db01,1433");
    c.User = "reader";
    c.ODBCDriver = "SQL Server";
    c.Encrypt = " Yes ";
    cases.push_back({"login with empty password", c, machineWith(kDriver18),
                     "Driver={SQL Server}; Server=db01,1433; UID=reader; PWD=; App=dbprobe.exe; "
                     "Encrypt=Yes;"});
  }
  cases.push_back({"no preferred driver installed", odbc(""), machineWith(kOnlyOthers),
                   "Driver={}; Server=localhost; Trusted_Connection=Yes; App=dbprobe.exe;"});
  cases.push_back({"no driver list at all", odbc(""), machineWith({}),
                   "Driver={}; Server=localhost; Trusted_Connection=Yes; App=dbprobe.exe;"});
  cases.push_back({"driver list and executable unreadable", odbc(""), brokenMachine(),
                   "Driver={}; Server=localhost; Trusted_Connection=Yes;"});
  {
    Connection c = odbc("db01");
    c.ODBCDriver = "odbc driver 18 for sql server";
    cases.push_back({"encryption default only for the exact driver name", c, machineWith({}),
                     "Driver={odbc driver 18 for sql server}; Server=db01; "
                     "Trusted_Connection=Yes; App=dbprobe.exe;"});
  }
  {
    Connection c = odbc("db01");
    c.Encrypt = " \t\u3000 ";
    cases.push_back({"blank encryption with driver 18", c, machineWith(kDriver18),
                     "Driver={ODBC Driver 18 for SQL Server}; Server=db01; "
                     "Trusted_Connection=Yes; App=dbprobe.exe; Encrypt=Optional;"});
  }
  {
    Connection c = odbc("db01");
    c.ODBCDriver = "SQL Server";
    c.Encrypt = "\tNo\n";
    cases.push_back({"encryption is trimmed, not mapped", c, machineWith({}),
                     "Driver={SQL Server}; Server=db01; Trusted_Connection=Yes; "
                     "App=dbprobe.exe; Encrypt=No;"});
  }
  {
    Connection c = odbc("db01");
    c.ODBCDriver = "SQL Server";
    c.Password = "s3cret";
    cases.push_back({"password without user is not written", c, machineWith({}),
                     "Driver={SQL Server}; Server=db01; Trusted_Connection=Yes; App=dbprobe.exe;"});
  }
  const struct {
    int64_t dial, connect;
    std::string segment;
  } timeouts[] = {
      {-5, 20, " Timeout=15;"},
      {0, 0, ""},
      {-5, 5, ""},
      {std::numeric_limits<int64_t>::max(), 1, " Timeout=9223372036854775807;"},
      {std::numeric_limits<int64_t>::min(), -1, ""},
  };
  for (const auto& t : timeouts) {
    Connection c = odbc("db01");
    c.ODBCDriver = "SQL Server";
    c.Application = "probe";
    c.DialTimeout = t.dial;
    c.ConnectTimeout = t.connect;
    cases.push_back({"time-outs", c, machineWith({}),
                     "Driver={SQL Server}; Server=db01; Trusted_Connection=Yes; App=probe;" + t.segment});
  }
  check(cases);
}

TEST(ODBCString, ValuesCannotAddKeywords) {
  struct Row {
    std::string field;
    std::string value;
    std::string want;  // the string after "Driver={SQL Server}; "
  };
  const Row rows[] = {
      {"Password", "x; Database=master", "Server=db01; UID=sa; PWD={x; Database=master}; App=probe;"},
      {"Password", "a}b;", "Server=db01; UID=sa; PWD={a}}b;}; App=probe;"},
      {"Password", "{abc}", "Server=db01; UID=sa; PWD={{abc}}}; App=probe;"},
      {"Password", " pw", "Server=db01; UID=sa; PWD={ pw}; App=probe;"},
      {"Password", "pw\t", "Server=db01; UID=sa; PWD={pw\t}; App=probe;"},
      {"Password", "p=w d", "Server=db01; UID=sa; PWD=p=w d; App=probe;"},
      {"User", "sa;Trusted_Connection=Yes", "Server=db01; UID={sa;Trusted_Connection=Yes}; PWD=; App=probe;"},
      {"User", "s{a", "Server=db01; UID={s{a}; PWD=; App=probe;"},
      {"Database", "db;App=x", "Server=db01; UID=sa; PWD=; Database={db;App=x}; App=probe;"},
      {"Database", "}", "Server=db01; UID=sa; PWD=; Database={}}}; App=probe;"},
      {"Application", "app}; PWD=x", "Server=db01; UID=sa; PWD=; App={app}}; PWD=x};"},
      {"FQDN", R"(db;01\in{st)", R"(Server={db;01\in{st}; UID=sa; PWD=; App=probe;)"},
      {"Encrypt", "Yes;Foo=1", "Server=db01; UID=sa; PWD=; App=probe; Encrypt={Yes;Foo=1};"},
  };
  std::vector<Case> cases;
  for (const auto& r : rows) {
    Connection c = odbc("db01");
    c.ODBCDriver = "SQL Server";
    c.User = "sa";
    c.Application = "probe";
    if (r.field == "Password") c.Password = r.value;
    if (r.field == "User") c.User = r.value;
    if (r.field == "Database") c.Database = r.value;
    if (r.field == "Application") c.Application = r.value;
    if (r.field == "FQDN") c.FQDN = r.value;
    if (r.field == "Encrypt") c.Encrypt = r.value;
    cases.push_back({r.field + " \"" + r.value + "\"", c, machineWith({}), "Driver={SQL Server}; " + r.want});
  }
  {
    Connection c = odbc("db01");
    c.ODBCDriver = "Drv}; UID=x";
    c.Application = "probe";
    cases.push_back(
        {"driver name", c, machineWith({}), "Driver={Drv}}; UID=x}; Server=db01; Trusted_Connection=Yes; App=probe;"});
  }
  check(cases);
}

TEST(ODBCString, ServerName) {
  struct Row {
    std::string fqdn;
    std::string want;
  };
  const Row rows[] = {
      {"db01", "db01"},           {R"(db01\SQL2019)", R"(db01\SQL2019)"},
      {"db01:1433", "db01,1433"}, {"db01:SQL2019:1433", R"(db01\SQL2019,1433)"},
      {"db01,-1", "db01,-1"},     {"", "localhost"},
      {",,", "localhost"},
  };
  for (const auto& r : rows) {
    Connection c;
    c.FQDN = r.fqdn;
    EXPECT_EQ(c.getODBCServerName(), r.want) << "FQDN \"" << r.fqdn << "\"";
  }
}

TEST(BestDriver, ChoosesTheMostPreferredInstalledDriver) {
  struct Row {
    std::vector<std::string> installed;
    std::string want;  // the name, or "error: " and the error's text
  };
  const Row rows[] = {
      {{"SQL Server", "ODBC Driver 17 for SQL Server"}, "ODBC Driver 17 for SQL Server"},
      {{"odbc driver 17 for sql server"}, "ODBC Driver 17 for SQL Server"},
      {{"SQL Server", "ODBC Driver 13 for SQL Server"}, "ODBC Driver 13 for SQL Server"},
      {{"ODBC Driver 13 for SQL Server", "SQL Server"}, "ODBC Driver 13 for SQL Server"},
      {{"sql server", "SQL SERVER NATIVE CLIENT 11.0", "SQL Server Native Client 10.0"},
       "SQL Server Native Client 11.0"},
      {{"ODBC Driver 11 for SQL Server", "SQL Server Native Client 10.0"}, "ODBC Driver 11 for SQL Server"},
      {{"FreeTDS", "ODBC DRIVER 18 FOR SQL SERVER", "ODBC Driver 17 for SQL Server"}, "ODBC Driver 18 for SQL Server"},
      // Simple case folding: LATIN SMALL LETTER LONG S folds to "s".
      {{"\u017fql server"}, "SQL Server"},
      {{"SQL Server "}, "error: no drivers found"},
      {{"ODBC Driver 19 for SQL Server", "PostgreSQL Unicode"}, "error: no drivers found"},
      {{}, "error: no drivers found"},
  };
  for (const auto& r : rows) {
    auto got = chooseDriver(r.installed);
    const std::string text = got ? got.value() : "error: " + got.error().text();
    EXPECT_EQ(text, r.want) << ::testing::PrintToString(r.installed);
    if (!got) {
      EXPECT_EQ(got.error().code(), ErrNoDrivers.code());
    }
  }
}

}  // namespace
}  // namespace connstr
