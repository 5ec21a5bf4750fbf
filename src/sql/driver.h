#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "sql/db.h"

// What a client implements to sit behind sql::Open.
namespace sql {

// One live connection to a server.
class Conn {
 public:
  virtual ~Conn() = default;
  // Runs `query` and returns the columns of its first row; an error when the
  // query failed or gave no row.
  virtual base::Result<std::vector<Column>> queryRow(std::string_view query) = 0;
};

// A parsed data source that can make connections.
class Connector {
 public:
  virtual ~Connector() = default;
  virtual base::Result<std::unique_ptr<Conn>> connect() = 0;
};

class Driver {
 public:
  virtual ~Driver() = default;
  // Checks and parses a data source without network contact.
  virtual base::Result<std::unique_ptr<Connector>> open(std::string_view dataSource) = 0;
};

// The driver registered under `name`, or nullptr. "sqlserver" is always
// there; Register adds others (tests use it for a scripted driver).
Driver* findDriver(std::string_view name);
void Register(std::string_view name, std::unique_ptr<Driver> driver);

// The SQL Server client of this platform.
std::unique_ptr<Driver> newSQLServerDriver();

}  // namespace sql
