#include <algorithm>
#include <string>

#include "connstr/odbc.h"
#include "platform/net.h"
#include "sql/driver.h"
#include "sql/msodbc.h"
#include "sql/odbc_client.h"
#include "sql/url.h"

// On Windows SQL Server is reached through the system's ODBC driver manager
// with the most preferred SQL Server driver installed on the machine;
// sockets, TLS and the integrated login are that driver's concern.
namespace sql {

namespace {

class WindowsConnector : public Connector {
 public:
  WindowsConnector(std::string connectString, int64_t timeout, std::string host, int port)
      : connectString_(std::move(connectString)), timeout_(timeout), host_(std::move(host)), port_(port) {}
  ~WindowsConnector() override { std::fill(connectString_.begin(), connectString_.end(), '\0'); }

  base::Result<std::unique_ptr<Conn>> connect() override {
    // A driver may wait out its whole time-out when no address has a route;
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

class WindowsDriver : public Driver {
 public:
  base::Result<std::unique_ptr<Connector>> open(std::string_view dataSource) override {
    auto u = parseURL(dataSource);
    if (!u.ok()) return base::Fail(std::move(u).error());
    auto driver = connstr::BestDriver();
    if (!driver.ok()) {
      std::fill(u->password.begin(), u->password.end(), '\0');
      return base::Fail(std::move(driver).error());
    }
    auto cs = msODBCConnectString(*u, *driver);
    std::fill(u->password.begin(), u->password.end(), '\0');
    if (!cs.ok()) return base::Fail(std::move(cs).error());
    return std::unique_ptr<Connector>(std::make_unique<WindowsConnector>(std::move(cs).value(), loginTimeout(*u),
                                                                         u->host, u->port != 0 ? u->port : 1433));
  }
};

}  // namespace

std::unique_ptr<Driver> newSQLServerDriver() { return std::make_unique<WindowsDriver>(); }

}  // namespace sql
