#pragma once

#include "log/console.h"
#include "platform/fs.h"

namespace lint {

// One lint pass over the servers folder beside the executable: the load's
// error and findings at error level, then the counts line at info level.
// `ticked` tells that the tick timer started the pass; the lines are the
// same either way.
void lintFiles(logging::Logger& log, platform::FileSystem& fs, bool ticked);

}  // namespace lint
