#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.h"

// A small generic database interface: open a database by driver name and
// data source, run a query for one row, read its columns into typed
// destinations, close. The client behind a driver name is chosen at build
// time (see driver.h); programs only see this header.
namespace sql {

// Where one column of a row goes. A NULL column fits neither kind.
using Dest = std::variant<std::string*, int64_t*>;

// One column as a client delivers it; std::monostate stands for NULL.
using Value = std::variant<std::monostate, int64_t, std::string>;

struct Column {
  std::string name;
  Value value;
};

class Connector;
class Conn;

// The result of a one-row query. It holds either the row or the error of
// the connection, login or query; `scan` reports that error.
class Row {
 public:
  explicit Row(std::vector<Column> columns) : result_(std::move(columns)) {}
  explicit Row(base::Error error) : result_(base::Fail(std::move(error))) {}

  // Copies the columns, in order, into `dests` (one per column).
  base::Status scan(std::initializer_list<Dest> dests) const;

 private:
  base::Result<std::vector<Column>> result_;
};

// A database handle. It connects on first use and keeps that connection
// for later queries until `close`.
class DB {
 public:
  explicit DB(std::unique_ptr<Connector> connector);
  ~DB();
  DB(const DB&) = delete;
  DB& operator=(const DB&) = delete;

  Row queryRow(std::string_view query);

  // Closes the connection, if one was made. Later queries connect again.
  void close();

 private:
  std::unique_ptr<Connector> connector_;
  std::unique_ptr<Conn> conn_;
};

// Parses `dataSource` for the client registered as `driverName` and returns
// a handle. Nothing goes over the network here: a data source that cannot
// be used is refused now, a server that cannot be reached shows on the
// first query.
base::Result<std::unique_ptr<DB>> Open(std::string_view driverName, std::string_view dataSource);

}  // namespace sql
