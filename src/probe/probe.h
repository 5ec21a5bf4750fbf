#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "log/localtime.h"
#include "probe/session.h"

// dbprobe: connects to one SQL Server with integrated login and shows how
// the session was made; with -config, every configured server.
namespace probe {

// Runs the probe for the command-line arguments after the program name,
// writing plain log lines to `err` and the -config report to `out`.
// Returns the exit status: 0 after a normal run or the usage line, 1 after
// a fatal line or when a configured server did not answer.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        logging::Clock clock = logging::systemClock());

// The single-server form alone, as it always was.
int run(const std::vector<std::string>& args, std::ostream& err,
        logging::Clock clock = logging::systemClock());

}  // namespace probe
