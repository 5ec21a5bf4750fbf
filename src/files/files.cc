/*
 * Finds the first of several candidate files under the executable's folder, trying each joined
 * path in turn.
 */
#include "files/files.h"

#include <system_error>

namespace files {

base::Result<std::string> GetFirst(platform::FileSystem& fs, const base::Result<std::string>& exeFolder,
                                   const std::vector<std::string>& files) {
  if (!exeFolder) return base::Fail(exeFolder.error().wrap("os.executable"));
  const std::string dir = exeFolder->empty() ? "." : *exeFolder;
  for (const auto& candidate : files) {
    // Candidates are written with "/"; the joined path uses the platform's separator throughout.
    std::string rel = candidate;
    for (char& c : rel) {
      if (c == '/') c = platform::separator();
    }
    std::string path = platform::join(dir, rel);
    // The list order is the priority: later candidates are not looked up after a hit.
    if (platform::lookUp(fs, path)) return path;
  }
  // An empty candidate list ends here too.
  return base::Fail(base::Error("file does not exist", std::make_error_code(std::errc::no_such_file_or_directory)));
}

}  // namespace files
