/*
 * Answers reads, stats and listings from a map of open texts first, and from the underlying file
 * system for the rest. Writes and folder creation go straight through, so writing to the path of
 * an open document does not change what is read there. Both the map and the file system are held
 * by reference: they must outlive this object, and a change to the map shows in the next call.
 */
#include "lsp/overlay_fs.h"

#include <algorithm>

namespace lsp {

namespace {

// The size is in bytes. The modification time stays at its default for look() to fill in.
platform::FileInfo documentInfo(const std::string& path, const std::string& text) {
  platform::FileInfo info;
  info.name = std::string(platform::baseName(path));
  info.size = text.size();
  info.mode = 0644;
  return info;
}

}  // namespace

base::Result<std::string> OverlayFs::readFile(const std::string& path) {
  auto it = texts_.find(path);
  if (it != texts_.end()) return it->second;
  return base_.readFile(path);
}

base::Status OverlayFs::writeFileAtomic(const std::string& path, std::string_view data, uint32_t perm) {
  return base_.writeFileAtomic(path, data, perm);
}

base::Status OverlayFs::mkdirAll(const std::string& path, uint32_t perm) { return base_.mkdirAll(path, perm); }

base::Result<platform::FileInfo> OverlayFs::look(const std::string& path, bool follow) {
  auto info = follow ? base_.stat(path) : base_.lstat(path);
  auto it = texts_.find(path);
  if (it == texts_.end()) return info;
  platform::FileInfo doc = documentInfo(path, it->second);
  // A file on disk lends the document its modification time. With no file there, or a folder, the
  // default stays and the error from below is dropped.
  if (info && !info->isDir) doc.mtimeNs = info->mtimeNs;
  return doc;
}

base::Result<platform::FileInfo> OverlayFs::lstat(const std::string& path) { return look(path, false); }
base::Result<platform::FileInfo> OverlayFs::stat(const std::string& path) { return look(path, true); }

base::Result<std::vector<platform::FileInfo>> OverlayFs::list(const std::string& path, bool full) {
  auto entries = full ? base_.readDir(path) : base_.listDir(path);
  if (!entries) return entries;
  bool added = false;
  for (const auto& [docPath, text] : texts_) {
    std::string_view name = platform::baseName(docPath);
    // The document must lie directly in this folder: "/w/servers/a.hcl" matches "/w/servers", but
    // for "/w" the join gives "/w/a.hcl" and it is passed over.
    if (docPath.size() <= name.size() || platform::join(path, name) != docPath) continue;
    auto same = [&](const platform::FileInfo& e) { return e.name == name; };
    auto at = std::find_if(entries->begin(), entries->end(), same);
    if (at == entries->end()) {
      entries->push_back(documentInfo(docPath, text));
      added = true;
    }
  }
  // Added entries went to the end, so the order by name has to be restored.
  if (added) {
    std::sort(entries->begin(), entries->end(),
              [](const platform::FileInfo& a, const platform::FileInfo& b) { return a.name < b.name; });
  }
  return entries;
}

base::Result<std::vector<platform::FileInfo>> OverlayFs::readDir(const std::string& path) { return list(path, true); }
base::Result<std::vector<platform::FileInfo>> OverlayFs::listDir(const std::string& path) { return list(path, false); }

}  // namespace lsp
