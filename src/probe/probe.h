#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "c2/config_map.h"
#include "log/localtime.h"
#include "platform/fs.h"
#include "probe/session.h"

// dbprobe: connects to one SQL Server with integrated login and shows how
// the session was made; with -config, every configured server.
namespace probe {

// Runs the probe for the command-line arguments after the program name,
// writing plain log lines to `err` and the -config report to `out`; with
// -version, only the name and version to `out`.
// Returns the exit status: 0 after a normal run or -version, 1 after a fatal line, when
// a configured server did not answer or the report could not be written, 2
// after the usage line or another usage error. An interrupt during -config
// reports what finished and ends the process with status 1.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        logging::Clock clock = logging::systemClock());

// The servers folder beside the executable, loaded as the linter loads it
// for -config. A folder that is not there, or is not a folder, is a failed
// load, not an empty estate.
c2::Load loadServers(platform::FileSystem& fs, const base::Result<std::string>& exeFolder);

// The single-server form alone, as it always was.
int run(const std::vector<std::string>& args, std::ostream& err, logging::Clock clock = logging::systemClock());

}  // namespace probe
