#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "base/result.h"
#include "export/logs.h"
#include "platform/fs.h"

namespace hclexport {

// The config folder of the executable's folder `exeFolder` (or the failure
// to find it, wrapped with "executableFolder").
base::Result<std::string> configPath(const base::Result<std::string>& exeFolder);

// Told once, before the export builds anything, about how many bytes of heap
// it is going to hold at once; what to do with that is the program's choice.
using HeapNeed = std::function<void(uint64_t bytes)>;

// The whole export below the executable's folder `exeFolder` (or the failure
// to find it): banner, the two folder lines, the servers folder, then
// ag_names.hcl and servers.tarnwick.hcl. Returns the exit status: 0, or 1
// after printing the failure as one line.
int run(platform::FileSystem& fs, const base::Result<std::string>& exeFolder, const Logs& logs,
        const HeapNeed& heapNeed = {});

// The program: looks up the executable's folder once, then runs the export
// with plain date-time lines and key=value error lines on `err`.
int run(std::ostream& err, const HeapNeed& heapNeed = {});

}  // namespace hclexport
