// The installed-driver list read from the driver manager, over one of the
// odbcinst.ini fixtures. The driver manager reads its configuration once per
// process, so each fixture is built into an executable of its own (see
// CMakeLists.txt), named by TW_ODBCINST_CASE, with TW_ODBCINST_SUITE as the
// test suite's name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "connstr/connection.h"
#include "connstr/odbc.h"

namespace connstr {
namespace {

// Runs before main, so before the first call into the driver manager.
const bool kPointedAtFixture = [] {
  const std::string dir = std::string(TW_SOURCE_DIR) + "/src/connstr/testdata/odbcinst/" + TW_ODBCINST_CASE;
  setenv("ODBCSYSINI", dir.c_str(), 1);
  unsetenv("ODBCINSTINI");
  return true;
}();

struct Expected {
  std::string drivers;     // getDrivers, names joined by "|", or "error: " and the text
  std::string best;        // BestDriver, the name or "error: " and the text
  std::string odbcString;  // of an "odbc" record for db01 with application "probe"
};

const std::map<std::string, Expected> kExpected = {
    {"lowercase",
     {"PostgreSQL Unicode|SQL Server|odbc driver 17 for sql server", "ODBC Driver 17 for SQL Server",
      "Driver={ODBC Driver 17 for SQL Server}; Server=db01; Trusted_Connection=Yes; App=probe;"}},
    {"others",
     {"FreeTDS|PostgreSQL Unicode", "error: no drivers found",
      "Driver={}; Server=db01; Trusted_Connection=Yes; App=probe;"}},
    {"empty", {"", "error: no drivers found", "Driver={}; Server=db01; Trusted_Connection=Yes; App=probe;"}},
    {"missing",
     {"error: sqlgetinstalleddrivers: Unable to find component name",
      "error: getDrivers: sqlgetinstalleddrivers: Unable to find component name",
      "Driver={}; Server=db01; Trusted_Connection=Yes; App=probe;"}},
};

TEST(TW_ODBCINST_SUITE, ReadsTheInstalledDrivers) {
  ASSERT_TRUE(kPointedAtFixture);
  const Expected& want = kExpected.at(TW_ODBCINST_CASE);

  auto drivers = getDrivers();
  std::string got;
  if (drivers) {
    for (const auto& name : drivers.value()) got += (got.empty() ? "" : "|") + name;
  } else {
    got = "error: " + drivers.error().text();
  }
  EXPECT_EQ(got, want.drivers);

  auto best = BestDriver();
  EXPECT_EQ(best ? best.value() : "error: " + best.error().text(), want.best);

  Connection c;
  c.Driver = "odbc";
  c.FQDN = "db01";
  c.Application = "probe";
  EXPECT_EQ(c.String(), want.odbcString);
}

}  // namespace
}  // namespace connstr
