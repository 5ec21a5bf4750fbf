#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/error.h"
#include "c2/connection.h"
#include "c2/hcl_connections.h"
#include "platform/fs.h"

namespace c2 {

// What one load of the servers folder gives.
struct Load {
  std::vector<std::string> files;  // full paths, in walk order
  ConnectionMap connections;
  AGMap agNames;
  std::vector<std::string> messages;  // invalid keys and duplicates, in order
  std::optional<base::Error> error;   // when set, everything else is empty
  // A folder that could not be listed: the walk ended there, and what it had
  // found by then was loaded. Set beside the rest, not instead of it.
  std::optional<base::Error> unlisted;
};

// Resolves the decoded files (in the order of `files`) into the connection
// and availability-group maps. It cannot fail; findings become messages.
Load makeMap(std::vector<std::string> files, const std::vector<ConnectionFile>& decoded);

// Called with each file's name before it is read (for a trace line).
using ReadHook = std::function<void(const std::string& file)>;

// One complete load of the servers folder beside the executable.
Load GetHCLFiles(platform::FileSystem& fs, const ReadHook& onRead = {});

// The same load of the configuration files below `root`.
Load loadFolder(platform::FileSystem& fs, const std::string& root, const ReadHook& onRead = {});

// The key of a server block, normalised: backslashes become "-", white space
// at both ends goes, letters are lower-cased.
std::string normaliseKey(std::string_view key);

// Whether a normalised key may be used: an ASCII letter or digit first, then
// ASCII letters, digits, "-", "_" or ".".
bool validKey(std::string_view key);

}  // namespace c2
