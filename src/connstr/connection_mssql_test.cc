#include <gtest/gtest.h>

#include <string>

#include "connstr/connection.h"
#include "connstr/machine.h"

namespace connstr {
namespace {

// A machine whose executable is C:\Tools\dbprobe.exe.
Machine probeMachine() {
  return Machine{[]() -> base::Result<std::string> { return std::string("dbprobe.exe"); },
                 []() -> base::Result<std::string> { return base::Fail(base::Error("unused")); }};
}

// A machine whose executable path cannot be obtained.
Machine noExeMachine() {
  Machine m = probeMachine();
  m.exeName = []() -> base::Result<std::string> {
    return base::Fail(base::Error("readlink /proc/self/exe: no such file or directory").wrap("os.executable"));
  };
  return m;
}

Connection withServer(std::string fqdn) {
  Connection c;
  c.FQDN = std::move(fqdn);
  return c;
}

TEST(MSSQLString, BuildsTheURLForm) {
  struct Case {
    std::string name;
    Connection conn;
    std::string want;
  };
  std::vector<Case> cases;
  auto add = [&cases](std::string name, Connection c, std::string want) {
    cases.push_back({std::move(name), std::move(c), std::move(want)});
  };

  add("new connection", NewConnection("db01", "", "", "", "dbprobe.exe"), "sqlserver://db01?app+name=dbprobe.exe");
  {
    Connection c = withServer(R"(db01\SQL2019,1433)");
    c.Database = "Sales Data";
    c.DialTimeout = 5;
    c.ConnectTimeout = 30;
    c.Encrypt = "Yes";
    add("every query key", c,
        "sqlserver://db01:1433/SQL2019?app+name=dbprobe.exe&connect+timeout=30"
        "&database=Sales+Data&dial+timeout=5&encrypt=true");
  }
  {
    Connection c = withServer("db01:1433");
    c.User = "reader";
    c.Application = "probe tool";
    c.Encrypt = "Optional";
    add("user with empty password", c, "sqlserver://reader:@db01:1433?app+name=probe+tool");
  }
  {
    Connection c;
    c.Application = "a&b=c";
    c.Encrypt = "Strict";
    add("defaults and escaped app", c, "sqlserver://localhost?app+name=a%26b%3Dc&encrypt=true");
  }
  {
    Connection c = withServer("db01");
    c.Password = "pw";
    add("password without user", c, "sqlserver://:pw@db01?app+name=dbprobe.exe");
  }
  {
    Connection c = withServer("db01");
    c.User = "dom ain\\us@er:x";
    c.Password = "p@ss:w/rd?%$&+,;=#";
    add("reserved characters in user information", c,
        "sqlserver://dom%20ain%5Cus%40er%3Ax:p%40ss%3Aw%2Frd%3F%25$&+,;=%23@db01"
        "?app+name=dbprobe.exe");
  }
  add("negative port", withServer("db01,-1"), "sqlserver://db01:-1?app+name=dbprobe.exe");
  add("space in instance", withServer(R"(db01\SQL 2019)"), "sqlserver://db01/SQL%202019?app+name=dbprobe.exe");
  add("space in host", withServer("db01 "), "sqlserver://db01%20?app+name=dbprobe.exe");
  add("reserved characters in host", withServer("[db'01]!<%>"), "sqlserver://[db'01]!<%25>?app+name=dbprobe.exe");
  add("non-ASCII host", withServer("s\u00e9rveur"), "sqlserver://s%C3%A9rveur?app+name=dbprobe.exe");
  add("reserved characters in instance", withServer(R"(db01\a@b?c#d%e*f)"),
      "sqlserver://db01/a@b%3Fc%23d%25e%2Af?app+name=dbprobe.exe");
  add("instance starting with a slash", withServer(R"(db01\/inst)"), "sqlserver://db01/inst?app+name=dbprobe.exe");
  add("instance of one asterisk", withServer(R"(db01\*)"), "sqlserver://db01/*?app+name=dbprobe.exe");
  add("instance and port", withServer(R"(db01\SQL2019,1433)"), "sqlserver://db01:1433/SQL2019?app+name=dbprobe.exe");
  add("computer named like a protocol", withServer("tcp:db01,1433"), "sqlserver://tcp:1433/db01?app+name=dbprobe.exe");
  add("only separators", withServer(",\\:"), "sqlserver://localhost?app+name=dbprobe.exe");
  {
    Connection c = withServer("db01");
    c.DialTimeout = -5;
    add("time-outs not above 0", c, "sqlserver://db01?app+name=dbprobe.exe");
  }
  {
    Connection c = withServer("db01");
    c.Database = "a&b=c+d#e%f";
    c.Application = "x&encrypt=false";
    add("query values cannot add parameters", c,
        "sqlserver://db01?app+name=x%26encrypt%3Dfalse&database=a%26b%3Dc%2Bd%23e%25f");
  }
  for (const auto& [encrypt, param] : std::vector<std::pair<std::string, std::string>>{
           {"", ""},
           {"Optional", ""},
           {"No", "&encrypt=false"},
           {"Yes", "&encrypt=true"},
           {"Mandatory", "&encrypt=true"},
           {"Strict", "&encrypt=true"},
           {"yes", "&encrypt=yes"},
           {" Yes", "&encrypt=+Yes"},
           {"disable", "&encrypt=disable"},
       }) {
    Connection c = withServer("db01");
    c.Encrypt = encrypt;
    add("encrypt \"" + encrypt + "\"", c, "sqlserver://db01?app+name=dbprobe.exe" + param);
  }

  for (const auto& c : cases) {
    EXPECT_EQ(mssqlString(c.conn, probeMachine()), c.want) << c.name << ": " << c.conn;
  }
}

TEST(MSSQLString, LeavesTheAppNameOutWhenTheExecutableIsUnknown) {
  struct Case {
    Connection conn;
    std::string want;
  };
  Connection withDb = withServer("db01");
  withDb.Database = "Sales";
  Connection withApp = withServer("db01");
  withApp.Application = "probe";
  const Case cases[] = {
      {withServer("db01"), "sqlserver://db01"},
      {withDb, "sqlserver://db01?database=Sales"},
      {withApp, "sqlserver://db01?app+name=probe"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(mssqlString(c.conn, noExeMachine()), c.want) << c.conn;
  }
}

}  // namespace
}  // namespace connstr
