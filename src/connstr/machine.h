#pragma once

#include <functional>
#include <string>

#include "base/result.h"
#include "connstr/connection.h"

// The two things the string builders ask of the running machine: the
// executable's file name (default application name) and the preferred
// installed ODBC driver. Keeping them behind one small record lets tests
// build every string against a machine they describe.
namespace connstr {

struct Machine {
  std::function<base::Result<std::string>()> exeName;
  std::function<base::Result<std::string>()> bestDriver;
};

// The machine this process runs on.
const Machine& thisMachine();

std::string mssqlString(Connection c, const Machine& m);
std::string odbcString(Connection c, const Machine& m);
std::string connectionString(Connection c, const Machine& m);

}  // namespace connstr
