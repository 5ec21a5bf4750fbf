#pragma once

#include <map>
#include <string>

#include "platform/fs.h"

namespace lsp {

// A file system whose files at the paths of open documents read as the
// documents' texts; an open document with no file behind it is listed in
// its folder as a file. Everything else is the underlying file system's.
class OverlayFs final : public platform::FileSystem {
 public:
  OverlayFs(platform::FileSystem& base, const std::map<std::string, std::string>& texts) : base_(base), texts_(texts) {}

  base::Result<std::string> readFile(const std::string& path) override;
  base::Status writeFileAtomic(const std::string& path, std::string_view data, uint32_t perm) override;
  base::Status mkdirAll(const std::string& path, uint32_t perm) override;
  base::Result<platform::FileInfo> lstat(const std::string& path) override;
  base::Result<platform::FileInfo> stat(const std::string& path) override;
  base::Result<std::vector<platform::FileInfo>> readDir(const std::string& path) override;
  base::Result<std::vector<platform::FileInfo>> listDir(const std::string& path) override;

 private:
  base::Result<platform::FileInfo> look(const std::string& path, bool follow);
  base::Result<std::vector<platform::FileInfo>> list(const std::string& path, bool full);

  platform::FileSystem& base_;
  const std::map<std::string, std::string>& texts_;  // by full path
};

}  // namespace lsp
