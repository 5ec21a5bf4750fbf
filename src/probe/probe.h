#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "log/localtime.h"

// dbprobe: connects to one SQL Server with integrated login and shows how
// the session was made.
namespace probe {

// The second query: the facts of this session as the server sees them.
inline constexpr std::string_view kSessionQuery =
    "\n\t\tSELECT\tc.auth_scheme, s.client_version, s.client_interface_name, c.encrypt_option"
    "\n\t\tFROM\tsys.dm_exec_sessions s"
    "\n\t\tJOIN\tsys.dm_exec_connections c ON c.session_id = s.session_id"
    "\n\t\tWHERE \ts.session_id = @@SPID;\n\t";

// Runs the probe for the command-line arguments after the program name,
// writing plain log lines to `err`. Returns the exit status: 0 after a
// normal run or the usage line, 1 after a fatal line.
int run(const std::vector<std::string>& args, std::ostream& err,
        logging::Clock clock = logging::systemClock());

}  // namespace probe
