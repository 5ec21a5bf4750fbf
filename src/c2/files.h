#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "platform/fs.h"

namespace c2 {

// The `servers` folder inside the executable's folder `exeFolder` (or the
// failure to find that folder, wrapped with "os.executable").
base::Result<std::string> Path(const base::Result<std::string>& exeFolder);

// The full path of every entry below `root` whose base name ends in `ext`,
// in walk order, and why the walk ended early when a folder could not be
// listed (a missing root or a folder gone during the walk is no error).
struct Found {
  std::vector<std::string> paths;
  std::optional<base::Error> unlisted;
  std::string unlistedFolder;  // the folder whose listing failed
};
Found findAll(platform::FileSystem& fs, const std::string& root, const std::string& ext);

// The whole file after the backslash rewrite.
base::Result<std::string> ReadFile(platform::FileSystem& fs, const std::string& name);

}  // namespace c2
