#pragma once

#include <string>
#include <vector>

#include "base/result.h"
#include "platform/fs.h"

namespace files {

// The full path of the first candidate that exists, the candidates being
// paths relative to the executable's folder `exeFolder` ("." when empty)
// tried in order. Any entry counts, a folder as well as a file, but a
// dangling symbolic link does not; a failed look-up of any kind moves on to
// the next candidate. Fails with the folder's look-up error wrapped with
// "os.executable", or with a not-found error (notFound() is true) when no
// candidate exists.
base::Result<std::string> GetFirst(platform::FileSystem& fs, const base::Result<std::string>& exeFolder,
                                   const std::vector<std::string>& files);

}  // namespace files
