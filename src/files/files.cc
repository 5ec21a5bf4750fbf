#include "files/files.h"

#include <system_error>

namespace files {

base::Result<std::string> GetFirst(const std::vector<std::string>& files, platform::FileSystem& fs) {
  auto dir = platform::executableFolder();
  if (!dir) return base::Fail(std::move(dir).error().wrap("os.executable"));
  return first(fs, *dir, files);
}

base::Result<std::string> first(platform::FileSystem& fs, const std::string& wd,
                                const std::vector<std::string>& files) {
  const std::string dir = wd.empty() ? "." : wd;
  for (const auto& candidate : files) {
    // Candidates are written with "/"; the joined path uses the platform's separator throughout.
    std::string rel = candidate;
    for (char& c : rel) {
      if (c == '/') c = platform::separator();
    }
    std::string path = platform::join(dir, rel);
    if (platform::lookUp(fs, path)) return path;
  }
  return base::Fail(base::Error("file does not exist", std::make_error_code(std::errc::no_such_file_or_directory)));
}

}  // namespace files
