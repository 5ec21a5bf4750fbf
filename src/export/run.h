#pragma once

#include <ostream>
#include <string>

#include "base/result.h"
#include "export/logs.h"
#include "platform/fs.h"

namespace hclexport {

// The config folder beside the executable.
base::Result<std::string> configPath();

// The whole export: banner, the two folder lines, the servers folder, then
// ag_names.hcl and servers.tarnwick.hcl. Returns the exit status: 0, or 1
// after printing the failure as one line.
int run(platform::FileSystem& fs, const Logs& logs);

// The program: plain date-time lines and key=value error lines on `err`.
int run(std::ostream& err);

}  // namespace hclexport
