#pragma once

#include <string>

#include "c2/config_map.h"
#include "log/console.h"
#include "platform/fs.h"

namespace lint {

// One lint pass over the servers folder inside the executable's folder
// `exeFolder` (or the failure to find it): the load's error and findings at
// error level, then the counts line at info level.
void lintFiles(logging::Logger& log, platform::FileSystem& fs, const base::Result<std::string>& exeFolder);

// The same pass over the folder `root`. Returns whether it found anything:
// a folder that could not be listed, a file that could not be read or
// decoded, an invalid or duplicate key or availability-group name.
bool lintFolder(logging::Logger& log, platform::FileSystem& fs, const std::string& root);

// How a lint pass loads: collecting every problem or ending at the first,
// with the heap readied for the entries a large load is expected to hold.
c2::LoadOptions loadOptions(bool collect);

// The trace line before each file is read, through `log`.
c2::ReadHook traceReads(logging::Logger& log);

}  // namespace lint
