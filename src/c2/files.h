#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "platform/fs.h"

namespace c2 {

// The `servers` folder beside the executable.
base::Result<std::string> Path();

// Every configuration file below the servers folder, in walk order.
base::Result<std::vector<std::string>> FindHCLFiles(platform::FileSystem& fs);

// The full path of every entry below `root` whose base name ends in `ext`,
// in walk order. A walk error ends the walk quietly.
std::vector<std::string> find(platform::FileSystem& fs, const std::string& root, const std::string& ext);

// What find gives, and why the walk ended early when a folder could not be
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
