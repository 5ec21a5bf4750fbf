#pragma once

#include <string>
#include <vector>

#include "base/result.h"
#include "fileio/reader.h"
#include "platform/fs.h"

namespace backup {

// The rows of config/ignoredBackups.csv, or of config/ignoredBackups.txt
// when there is no .csv, below the executable's folder `exeFolder` (or the
// failure to find it, wrapped with "os.executable"), every field trimmed at
// both ends. Rows may differ in length. No file: no rows and no error. A
// malformed file fails as a whole with the reader's error, unwrapped.
base::Result<std::vector<fileio::Record>> GetIgnoredBackups(platform::FileSystem& fs,
                                                            const base::Result<std::string>& exeFolder);

}  // namespace backup
