#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "platform/file_bytes.h"

// The file system as the programs see it. Every operating-system call for
// files lives behind this interface, so tests can put a fake in its place
// and a Windows build adds a second implementation beside the POSIX one.
namespace platform {

struct FileInfo {
  std::string name;  // base name
  bool isDir = false;
  bool isSymlink = false;
  uint64_t size = 0;
  int64_t mtimeNs = 0;  // modification time, nanoseconds since the epoch
  uint32_t mode = 0;    // permission bits
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The whole content of a file. Errors read "open <path>: <reason>" or
  // "read <path>: <reason>". A file larger than kMaxReadBytes is refused
  // (fileTooLarge) rather than read into memory.
  virtual base::Result<std::string> readFile(const std::string& path) = 0;

  // The same content, with the same errors, into `into` (which then holds
  // nothing else), reusing its room. The default copies what readFile gives;
  // a file system that reads in place overrides it.
  virtual base::Status readFileInto(const std::string& path, FileBytes& into) {
    auto bytes = readFile(path);
    if (!bytes) return base::Fail(std::move(bytes).error());
    into.setSize(0);
    if (!bytes->empty()) std::memcpy(into.reserve(bytes->size()), bytes->data(), bytes->size());
    into.setSize(bytes->size());
    return base::Status::Ok();
  }

  // Replaces `path` with `data` atomically: a temporary file in the same
  // folder, flushed to disk and renamed over the target. An existing target
  // keeps its permission bits, owner and group; a new one gets `perm`. A
  // symbolic link at `path` is written through: the file it points to is
  // replaced (the temporary file lies beside that file) and the link stays.
  // A target the running user may not write is refused as creating or
  // truncating it would be (checkWritable). On failure the old file is
  // untouched and no temporary file is left behind.
  virtual base::Status writeFileAtomic(const std::string& path, std::string_view data, uint32_t perm) = 0;

  // Whether writeFileAtomic may replace `path`: fine when nothing is there
  // or the running user may write the file (through a link, the file it
  // points to); otherwise the error that opening it for writing gives,
  // "open <path>: permission denied". Lets a caller that replaces several
  // files check them all before it replaces the first. A file system
  // without permissions takes every path.
  virtual base::Status checkWritable(const std::string& path) {
    (void)path;
    return base::Status::Ok();
  }

  // Creates a folder and its missing parents; an existing folder is fine.
  virtual base::Status mkdirAll(const std::string& path, uint32_t perm) = 0;

  // Facts of one entry, not following a symbolic link. A missing entry
  // gives an error whose notFound() is true.
  virtual base::Result<FileInfo> lstat(const std::string& path) = 0;

  // Facts of the entry a path leads to, following symbolic links. A
  // dangling link gives an error whose notFound() is true, as a missing
  // entry does. A file system without links answers as lstat.
  virtual base::Result<FileInfo> stat(const std::string& path) { return lstat(path); }

  // The entries of a folder in ascending byte order of their names.
  virtual base::Result<std::vector<FileInfo>> readDir(const std::string& path) = 0;

  // The same entries with only their names and kinds filled in (size, time
  // and mode left zero). A system that tells an entry's kind while listing
  // spares one look-up per entry; the default asks readDir.
  virtual base::Result<std::vector<FileInfo>> listDir(const std::string& path) { return readDir(path); }
};

// The largest file readFile takes in whole. The readers hold several times a
// file's size while decoding it; a configuration, store or list file is a
// few megabytes even for a large estate.
inline constexpr uint64_t kMaxReadBytes = uint64_t{256} << 20;

// The error for a file over kMaxReadBytes:
// "read <path>: file is larger than 256 MiB".
base::Error fileTooLarge(std::string_view path);

// Whether an entry exists at `path`, as a look-up for a file to read asks
// it: lstat, and for a symbolic link also the entry it leads to, so that a
// dangling link counts as missing. Errors are lstat's ("lstat <path>: ..."),
// or stat's for a link ("stat <path>: ...").
base::Result<FileInfo> lookUp(FileSystem& fs, const std::string& path);

// The real file system of this machine.
FileSystem& osFileSystem();

// The platform's path separator.
char separator();

// `dir` joined with `name` by the platform's separator.
std::string join(std::string_view dir, std::string_view name);

// The base name of a path (the part after the last separator).
std::string_view baseName(std::string_view path);

// The full path of the running executable.
base::Result<std::string> executablePath();

// The folder that holds the running executable.
base::Result<std::string> executableFolder();

// Visits `root`, then every entry below it, depth first, each folder before
// its content, names in ascending byte order, never following symbolic
// links. The visitor returns false to stop. A failed look-up or listing ends
// the walk at once with that error.
using WalkFn = std::function<bool(const std::string& path, const FileInfo& info)>;
base::Status walk(FileSystem& fs, const std::string& root, const WalkFn& visit);

// The same walk over names and kinds only (listDir): for callers that need
// no sizes, times or modes.
base::Status walkNames(FileSystem& fs, const std::string& root, const WalkFn& visit);

// What a walk may do beyond the plain rule.
struct WalkOptions {
  // A root that is a symbolic link to a folder is walked as that folder,
  // under the root's own path; links below it are still not followed.
  bool followRoot = false;
  // Told about each folder whose listing failed; returning true goes on with
  // the rest of the walk. Without it, or when it returns false, the walk
  // ends with that error.
  std::function<bool(const std::string& folder, const base::Error& error)> unlisted;
};
base::Status walkNames(FileSystem& fs, const std::string& root, const WalkFn& visit, const WalkOptions& options);

}  // namespace platform
