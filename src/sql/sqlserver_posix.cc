#include "platform/net.h"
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
  FreeTDSConnector(std::string connectString, int64_t timeout, std::string host, int port)
      : connectString_(std::move(connectString)), timeout_(timeout), host_(std::move(host)), port_(port) {}
  ~FreeTDSConnector() override { std::fill(connectString_.begin(), connectString_.end(), '\0'); }

  base::Result<std::unique_ptr<Conn>> connect() override {
    // The driver waits out its whole time-out when no address has a route;
    // the routing table says so at once.
    if (auto st = platform::checkRoute(host_, port_); !st.ok()) return base::Fail(st.error());
    return odbcConnect(connectString_, timeout_);
  }

 private:
  std::string connectString_;
  int64_t timeout_;
  std::string host_;
  int port_;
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
    return std::unique_ptr<Connector>(std::make_unique<FreeTDSConnector>(std::move(cs).value(), loginTimeout(*u),
                                                                         u->host, u->port != 0 ? u->port : 1433));
  }
};

}  // namespace

std::unique_ptr<Driver> newSQLServerDriver() { return std::make_unique<FreeTDSDriver>(); }

}  // namespace sql
