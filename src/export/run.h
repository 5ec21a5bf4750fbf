#pragma once

#include <ostream>
#include <string>

#include "base/result.h"
#include "export/logs.h"
#include "platform/fs.h"

namespace hclexport {

// The config folder of the executable's folder `exeFolder` (or the failure
// to find it, wrapped with "executableFolder").
base::Result<std::string> configPath(const base::Result<std::string>& exeFolder);

// The whole export below the executable's folder `exeFolder` (or the failure
// to find it): banner, the two folder lines, the servers folder, then
// ag_names.hcl and servers.tarnwick.hcl. Returns the exit status: 0, or 1
// after printing the failure as one line.
int run(platform::FileSystem& fs, const base::Result<std::string>& exeFolder, const Logs& logs);

// The program: looks up the executable's folder once, then runs the export
// with plain date-time lines and key=value error lines on `err`.
int run(std::ostream& err);

}  // namespace hclexport
