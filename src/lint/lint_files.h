#pragma once

#include <functional>
#include <string>

#include "c2/config_map.h"
#include "log/console.h"
#include "platform/fs.h"

namespace lint {

// Told about how many bytes of heap a pass is about to need, so that a
// program may ready its heap for them (or nothing).
using HeapHint = std::function<void(size_t bytes)>;

// Given a load that a pass is done with; without one, the load is freed
// there and then.
using LoadDone = std::function<void(c2::Load&& load)>;

// One lint pass over the servers folder inside the executable's folder
// `exeFolder` (or the failure to find it): the load's error and findings at
// error level, then the counts line at info level.
void lintFiles(logging::Logger& log, platform::FileSystem& fs, const base::Result<std::string>& exeFolder,
               const HeapHint& readyHeap = {});

// The same pass over the folder `root` (a link to a folder is followed).
// Returns whether it found anything: a folder that could not be listed, a
// file that could not be read or decoded, an invalid or duplicate key or
// availability-group name.
bool lintFolder(logging::Logger& log, platform::FileSystem& fs, const std::string& root, const HeapHint& readyHeap = {},
                const LoadDone& done = {});

// How a lint pass loads: collecting every problem or ending at the first;
// `readyHeap` is told about how many bytes the entries a large load is
// expected to hold will take; `followRoot` loads a root that is a link to a
// folder as that folder.
c2::LoadOptions loadOptions(bool collect, const HeapHint& readyHeap, bool followRoot = false);

// The trace line before each file is read, through `log`.
c2::ReadHook traceReads(logging::Logger& log);

}  // namespace lint
