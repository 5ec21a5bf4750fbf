#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace probe {

// The second query: the facts of this session as the server sees them.
inline constexpr std::string_view kSessionQuery =
    "\n\t\tSELECT\tc.auth_scheme, s.client_version, s.client_interface_name, c.encrypt_option"
    "\n\t\tFROM\tsys.dm_exec_sessions s"
    "\n\t\tJOIN\tsys.dm_exec_connections c ON c.session_id = s.session_id"
    "\n\t\tWHERE \ts.session_id = @@SPID;\n\t";

// How far a probe got: the step that failed, or Done. Refused: the server
// name was refused before any connection (connstr::CheckServerName).
enum class Step { Refused, Open, ServerName, Session, Done };

// What one probe of one server found.
struct Outcome {
  Step failed = Step::Done;
  std::optional<base::Error> error;  // set unless failed == Done
  std::string serverName;
  std::string authScheme;
  std::string encryptOption;
  std::string interfaceName;
  int64_t clientVersion = 0;
};

// Opens `dsn` with the SQL Server client, runs the two queries and closes.
Outcome probeServer(std::string_view dsn);

}  // namespace probe
