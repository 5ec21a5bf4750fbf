#include "connstr/connection.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace connstr {
namespace {

// "computer|instance|port" of a record with the given server name.
std::string split(const std::string& fqdn) {
  Connection c;
  c.FQDN = fqdn;
  return c.Computer() + "|" + c.Instance() + "|" + std::to_string(c.Port());
}

TEST(ParseFQDN, SplitsServerNames) {
  struct Case {
    std::string fqdn;
    std::string want;
  };
  const Case cases[] = {
      {"", "localhost||0"},
      {"db01", "db01||0"},
      {"db01:1433", "db01||1433"},
      {"db01,1433", "db01||1433"},
      {R"(db01\1433)", "db01||1433"},
      {R"(db01\SQL2019)", "db01|SQL2019|0"},
      {"db01,SQL2019", "db01|SQL2019|0"},
      {R"(db01\SQL2019,1433)", "db01|SQL2019|1433"},
      {"db01:SQL2019:1433", "db01|SQL2019|1433"},
      {R"(db01\SQL2019,abc)", "db01|SQL2019|0"},
      {"db01,-1", "db01||-1"},
      {"db01,+1433", "db01||1433"},
      {"db01, 1433", "db01| 1433|0"},
      {"tcp:db01,1433", "tcp|db01|1433"},
      {R"(\db01\)", "db01||0"},
      {R"(db01\a\b\c)", "db01||0"},
      {"::1", "1||0"},
      // A run of separators is one cut.
      {R"(db01\\SQL2019)", "db01|SQL2019|0"},
      {R"(db01\,:SQL2019,,1433:)", "db01|SQL2019|1433"},
      // Spaces stay part of the fields.
      {"db01 ", "db01 ||0"},
      {R"( db01 \ SQL )", " db01 | SQL |0"},
      // Integers: leading zeros, the 64-bit range, nothing but sign and digits.
      {"db01,01433", "db01||1433"},
      {"db01,9223372036854775807", "db01||9223372036854775807"},
      {"db01,-9223372036854775808", "db01||-9223372036854775808"},
      {"db01,9223372036854775808", "db01|9223372036854775808|0"},
      {"db01,-9223372036854775809", "db01|-9223372036854775809|0"},
      {"db01,1433 ", "db01|1433 |0"},
      {"db01,0x10", "db01|0x10|0"},
      {"db01,1_433", "db01|1_433|0"},
      {"db01,+", "db01|+|0"},
      {"db01,--1", "db01|--1|0"},
      {"db01,\u0661\u0664", "db01|\u0661\u0664|0"},
      // A third field is always the port; beyond the range it is clamped.
      {R"(db01\SQL\99999999999999999999)", "db01|SQL|9223372036854775807"},
      {R"(db01\SQL\-99999999999999999999)", "db01|SQL|-9223372036854775808"},
      {R"(db01\SQL\ 1433)", "db01|SQL|0"},
      {R"(db01\1433\SQL)", "db01|1433|0"},
      // Non-ASCII names are split like any other.
      {"s\u00e9rveur\\inst\u00e2nce,1433", "s\u00e9rveur|inst\u00e2nce|1433"},
      // Nothing but separators is taken as an empty name.
      {",", "localhost||0"},
      {R"(:\,\:)", "localhost||0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(split(c.fqdn), c.want) << "FQDN \"" << c.fqdn << "\"";
  }
}

TEST(ParseFQDN, HostSplitterKnowsOnlyThreeSeparators) {
  std::string splitters;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (hostSplitter(c)) splitters += static_cast<char>(c);
  }
  EXPECT_EQ(splitters, R"(,:\)");
}

TEST(Connection, NewConnectionAppliesDefaults) {
  struct Case {
    Connection got;
    std::string want;
  };
  const Case cases[] = {
      {NewConnection("db01", "sa", "s3cret", "Sales", "probe"),
       R"(Connection{Driver: "mssql", FQDN: "db01", User: "sa", Password: "********", )"
       R"(Database: "Sales", Application: "probe", DialTimeout: 0, ConnectTimeout: 0, )"
       R"(ODBCDriver: "", Encrypt: ""})"},
      {NewConnection("", "", "", "", ""), R"(Connection{Driver: "mssql", FQDN: "localhost", User: "", Password: "", )"
                                          R"(Database: "", Application: "", DialTimeout: 0, ConnectTimeout: 0, )"
                                          R"(ODBCDriver: "", Encrypt: ""})"},
  };
  for (const auto& c : cases) {
    std::ostringstream os;
    os << c.got;
    EXPECT_EQ(os.str(), c.want);
  }
}

TEST(Connection, DebugFormNeverShowsThePassword) {
  Connection c;
  c.Password = "hunter2-very-long-password";
  std::ostringstream os;
  os << c;
  EXPECT_EQ(os.str().find("hunter2"), std::string::npos) << os.str();
  EXPECT_NE(os.str().find(R"(Password: "********")"), std::string::npos) << os.str();
}

TEST(Connection, StringPicksTheKind) {
  struct Case {
    std::string driver;
    std::string want;
  };
  const Case cases[] = {
      {"", "sqlserver://db01?app+name=probe"},
      {"mssql", "sqlserver://db01?app+name=probe"},
      {"odbc", "Driver={SQL Server}; Server=db01; Trusted_Connection=Yes; App=probe;"},
      {"MSSQL", "invalid driver: MSSQL"},
      {"Odbc", "invalid driver: Odbc"},
      {" mssql", "invalid driver:  mssql"},
  };
  for (const auto& c : cases) {
    Connection conn;
    conn.Driver = c.driver;
    conn.FQDN = "db01";
    conn.Application = "probe";
    conn.ODBCDriver = "SQL Server";
    EXPECT_EQ(conn.String(), c.want) << "Driver \"" << c.driver << "\"";
  }
}

TEST(Connection, StringLeavesTheCallersRecordAlone) {
  Connection c;
  c.Application = "probe";
  EXPECT_EQ(c.String(), "sqlserver://localhost?app+name=probe");
  EXPECT_EQ(c.Driver, "");
  EXPECT_EQ(c.FQDN, "");
}

TEST(Connection, ExeNameIsTheRunningExecutablesFileName) {
  auto name = exeName();
  ASSERT_TRUE(name.ok()) << name.error().text();
  // The whole file name: Windows keeps its ".exe" in it.
#ifdef _WIN32
  EXPECT_EQ(name.value(), "connstr_test.exe");
#else
  EXPECT_EQ(name.value(), "connstr_test");
#endif
}

TEST(Connection, HostPortString) {
  EXPECT_EQ(hostPortString("db01", 0), "db01");
  EXPECT_EQ(hostPortString("db01", 1433), "db01:1433");
  EXPECT_EQ(hostPortString("db01", -1), "db01:-1");
}

}  // namespace
}  // namespace connstr
