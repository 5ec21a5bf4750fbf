#pragma once

#include <ostream>
#include <string>

#include "base/result.h"
#include "log/console.h"
#include "platform/fs.h"
#include "report/build.h"

namespace lint {

enum class Format { Text, Json, Sarif, Github };

// The format named by the -format option's value (one of its choices).
Format formatNamed(const std::string& name);

// One pass in a machine-readable format: a load of `folder` that goes on
// past every problem, its whole report written to `out` at once. Trace
// lines go to `log`. Returns whether the pass found anything.
bool reportPass(platform::FileSystem& fs, const report::Folder& folder, Format format, std::ostream& out,
                logging::Logger& log);

// The same over the servers folder inside the executable's folder
// `exeFolder` (or the failure to find it).
bool reportServers(platform::FileSystem& fs, const base::Result<std::string>& exeFolder, Format format,
                   std::ostream& out, logging::Logger& log);

}  // namespace lint
