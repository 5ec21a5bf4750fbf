#pragma once

#include <string>
#include <vector>

#include "base/result.h"
#include "platform/fs.h"

namespace files {

// The full path of the first candidate that exists, the candidates being
// paths relative to the executable's folder tried in order. Fails with the
// executable-path error wrapped with "os.executable", or with a not-found
// error (notFound() is true) when no candidate exists.
base::Result<std::string> GetFirst(const std::vector<std::string>& files,
                                   platform::FileSystem& fs = platform::osFileSystem());

// The search itself, below `wd` ("." when empty). Any entry counts, a folder
// as well as a file, but a dangling symbolic link does not; a failed
// look-up of any kind moves on to the next candidate.
base::Result<std::string> first(platform::FileSystem& fs, const std::string& wd,
                                 const std::vector<std::string>& files);

}  // namespace files
