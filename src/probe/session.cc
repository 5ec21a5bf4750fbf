#include "probe/session.h"

#include "sql/db.h"

namespace probe {

Outcome probeServer(std::string_view dsn) {
  Outcome o;
  auto db = sql::Open("sqlserver", dsn);
  if (!db.ok()) {
    o.failed = Step::Open;
    o.error = std::move(db).error();
    return o;
  }
  // The first query makes the connection, so an unreachable server or a
  // refused login shows here.
  if (auto st = (*db)->queryRow("SELECT @@SERVERNAME").scan({&o.serverName}); !st.ok()) {
    o.failed = Step::ServerName;
    o.error = std::move(st).error();
    return o;
  }
  auto st = (*db)->queryRow(kSessionQuery).scan({&o.authScheme, &o.clientVersion, &o.interfaceName, &o.encryptOption});
  if (!st.ok()) {
    o.failed = Step::Session;
    o.error = std::move(st).error();
    return o;
  }
  (*db)->close();
  return o;
}

}  // namespace probe
