#include "sql/driver.h"
#include "sql/freetds.h"
#include "sql/odbc_client.h"
#include "sql/url.h"

// On POSIX systems SQL Server is reached through the FreeTDS ODBC driver
// under the platform's ODBC driver manager.
namespace sql {

namespace {

class FreeTDSConnector : public Connector {
 public:
  FreeTDSConnector(std::string connectString, int64_t timeout)
      : connectString_(std::move(connectString)), timeout_(timeout) {}
  ~FreeTDSConnector() override { std::fill(connectString_.begin(), connectString_.end(), '\0'); }

  base::Result<std::unique_ptr<Conn>> connect() override { return odbcConnect(connectString_, timeout_); }

 private:
  std::string connectString_;
  int64_t timeout_;
};

class FreeTDSDriver : public Driver {
 public:
  base::Result<std::unique_ptr<Connector>> open(std::string_view dataSource) override {
    auto u = parseURL(dataSource);
    if (!u.ok()) return base::Fail(std::move(u).error());
    auto driver = findODBCDriver("libtdsodbc");
    if (!driver.ok()) return base::Fail(std::move(driver).error());
    auto cs = freeTDSConnectString(*u, *driver);
    std::fill(u->password.begin(), u->password.end(), '\0');
    if (!cs.ok()) return base::Fail(std::move(cs).error());
    return std::unique_ptr<Connector>(
        std::make_unique<FreeTDSConnector>(std::move(cs).value(), loginTimeout(*u)));
  }
};

}  // namespace

std::unique_ptr<Driver> newSQLServerDriver() { return std::make_unique<FreeTDSDriver>(); }

}  // namespace sql
