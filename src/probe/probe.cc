#include "probe/probe.h"

#include <cstdint>

#include "connstr/connection.h"
#include "log/plain.h"
#include "sql/db.h"

namespace probe {

int run(const std::vector<std::string>& args, std::ostream& err, logging::Clock clock) {
  logging::PlainLogger log(err, std::move(clock));
  if (args.empty() || args[0].empty()) {
    log.print("usage: dbprobe.exe fqdn");
    return 0;
  }
  const std::string& fqdn = args[0];
  log.print("fqdn: " + fqdn + "\n");

  // The application name is fixed: it names the tool, whatever the
  // executable file is called.
  connstr::Connection conn = connstr::NewConnection(fqdn, "", "", "", "dbprobe.exe");
  const std::string dsn = conn.String();
  log.print("connection string: " + dsn);

  auto db = sql::Open("sqlserver", dsn);
  if (!db.ok()) {
    log.print(db.error().wrap("sql.open").text());
    return 1;
  }

  // The first query makes the connection, so an unreachable server or a
  // refused login shows here; the client's text is passed on as it is.
  std::string serverName;
  if (auto st = (*db)->queryRow("SELECT @@SERVERNAME").scan({&serverName}); !st.ok()) {
    log.print(st.error().text());
    return 1;
  }
  log.print("@@SERVERNAME: " + serverName + "\n");

  std::string authScheme, interfaceName, encryptOption;
  int64_t clientVersion = 0;
  auto st = (*db)->queryRow(kSessionQuery).scan({&authScheme, &clientVersion, &interfaceName, &encryptOption});
  if (!st.ok()) {
    log.print(st.error().text());
    return 1;
  }
  log.print("auth: '" + authScheme + "';  encrypt: '" + encryptOption + "';  interface: '" + interfaceName +
            "';  version: " + std::to_string(clientVersion));
  (*db)->close();
  return 0;
}

}  // namespace probe
