#pragma once

#include <optional>
#include <functional>
#include <string>
#include <vector>

#include "base/result.h"
#include "platform/fs.h"

namespace c2 {

// The `servers` folder inside the executable's folder `exeFolder` (or the
// failure to find that folder, wrapped with "os.executable").
base::Result<std::string> Path(const base::Result<std::string>& exeFolder);

// A folder that a walk could not list.
struct Unlisted {
  std::string folder;
  base::Error error;
};

// How findAll walks: `followRoot` walks a root that is a link to a folder as
// that folder; `goOn` passes a folder that cannot be listed and walks the
// rest, where the plain walk ends there.
struct FindOptions {
  bool followRoot = false;
  bool goOn = false;
};

// The full path of every entry below `root` whose base name ends in `ext`,
// in walk order, and the folders that could not be listed (the plain walk
// ends at the first). A missing root or a folder gone during the walk is no
// error; a missing root is told apart in `missing`.
struct Found {
  std::vector<std::string> paths;
  std::vector<Unlisted> unlisted;
  std::optional<base::Error> missing;
};
Found findAll(platform::FileSystem& fs, const std::string& root, const std::string& ext,
              const FindOptions& options = {});
// The same walk, telling `each` about every such path as soon as it is met
// rather than listing them in `paths` (which stays empty).
Found findEach(platform::FileSystem& fs, const std::string& root, const std::string& ext, const FindOptions& options,
               const std::function<void(std::string path)>& each);

// The whole file after the backslash rewrite, read through `buffer`, whose
// room a caller may reuse from file to file (the text returned is a copy).
base::Result<std::string> ReadFile(platform::FileSystem& fs, const std::string& name, platform::FileBytes& buffer);

}  // namespace c2
