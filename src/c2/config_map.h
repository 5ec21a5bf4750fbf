#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/error.h"
#include "c2/connection.h"
#include "c2/finding.h"
#include "c2/files.h"
#include "c2/hcl_connections.h"
#include "platform/fs.h"

namespace c2 {

// A file that a collecting load could not read or decode.
struct FileFailure {
  size_t file = 0;                       // index into Load::files
  std::optional<base::Error> readError;  // set when it could not be read
  hcl::Diagnostics diags;                // otherwise every problem of its decode
};

// How a load treats problems. The default is the lint pass's load: the first
// file that cannot be read or decoded ends it. A collecting load reads and
// decodes every file, keeps each failure, resolves the files that decoded and
// finds where each duplicate's kept entry is; `error` is still the one the
// default load gives.
struct LoadOptions {
  // Also: the walk goes on past a folder it cannot list, and a root that
  // does not exist is the load's error (a plain load finds nothing there).
  bool collect = false;
  // Told once, early in a load of many files and on the thread that builds
  // the maps, about how many more entries (server and ag_name blocks) the
  // files still to come hold, as the first few files suggest. A program may
  // ready its heap for them; the load itself sets no allocator policy.
  std::function<void(size_t entries)> expecting;
  // A root that is a link to a folder is loaded as that folder.
  bool followRoot = false;
  // Told, on the thread about to do the work, about how many bytes of heap
  // reading and decoding a large file needs there, or, early in a load of
  // many files, that a thread's share of the files needs there, as the first
  // few files suggest. A program may ready that thread's heap; the load
  // itself sets no allocator policy.
  std::function<void(size_t bytes)> readyHeap = {};
  // How many runs a file is cut into to be decoded side by side, as for
  // decode(): 0 picks by the file's size and the cores.
  size_t parts = 0;
};

// What one load of the servers folder gives.
struct Load {
  std::vector<std::string> files;  // full paths, in walk order
  ConnectionMap connections;
  AGMap agNames;
  std::vector<Finding> findings;  // invalid keys and duplicates, in order
  // When set, everything else is empty, except after a collecting load.
  std::optional<base::Error> error;
  // A folder that could not be listed: the walk ended there, and what it had
  // found by then was loaded. Set beside the rest, not instead of it.
  std::optional<base::Error> unlisted;
  std::string unlistedFolder;  // the folder that could not be listed
  // A collecting load's walk goes on past such a folder: every later one.
  std::vector<Unlisted> laterUnlisted;
  std::vector<FileFailure> failures;  // only a collecting load keeps these
};

// Called with each file's name before it is read (for a trace line).
using ReadHook = std::function<void(const std::string& file)>;

// One complete load of the servers folder inside the executable's folder
// `exeFolder` (or the failure to find that folder).
Load GetHCLFiles(platform::FileSystem& fs, const base::Result<std::string>& exeFolder, const ReadHook& onRead = {});
Load GetHCLFiles(platform::FileSystem& fs, const base::Result<std::string>& exeFolder, const LoadOptions& options,
                 const ReadHook& onRead = {});

// The same load of the configuration files below `root`.
Load loadFolder(platform::FileSystem& fs, const std::string& root, const ReadHook& onRead = {});
Load loadFolder(platform::FileSystem& fs, const std::string& root, const LoadOptions& options,
                const ReadHook& onRead = {});

// One file of a load read, decoded and made ready for the maps, kept apart
// from the load so that a later load of the same folder takes it again
// instead of reading and decoding the file once more. Shared between
// threads and loads: nothing changes it after it is made.
class KeptFile;

// How a load takes the files kept from an earlier one: `reuse` gives the
// kept load of a file whose content has not changed since (else null), and
// `keep` is told of each file read and decoded anew.
struct Keeping {
  std::function<std::shared_ptr<const KeptFile>(const std::string& path)> reuse;
  std::function<void(const std::string& path, std::shared_ptr<const KeptFile> file)> keep;
};

// The load that loadFolder(fs, root, options) gives, for which only the
// files that `keeping` does not reuse are read and decoded (on every core
// when there are many). `reuse` is asked about each file the walk finds, in
// walk order, before any is read. `expecting` is not used.
Load loadFolderKept(platform::FileSystem& fs, const std::string& root, const LoadOptions& options,
                    const Keeping& keeping);

// The key of a server block, normalised: backslashes become "-", white space
// at both ends goes, letters are lower-cased.
std::string normaliseKey(std::string_view key);

// Whether a normalised key may be used: an ASCII letter or digit first, then
// ASCII letters, digits, "-", "_" or ".".
bool validKey(std::string_view key);

}  // namespace c2
