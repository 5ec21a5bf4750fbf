/*
 * Walks a folder tree depth first, showing a visitor each entry before that entry's children, and
 * holds path helpers beside it. The public walk functions pick the FileSystem listing method and
 * hand it to walkWith, which settles the root and lets walkDir recurse. A visitor's false ends the
 * whole walk and still counts as success.
 */
#include "platform/fs.h"

namespace platform {

namespace {

using ListFn = base::Result<std::vector<FileInfo>> (FileSystem::*)(const std::string&);

// Returns false when the walk must end; `err` is set when a failure ends it.
bool walkDir(FileSystem& fs, ListFn list, const std::string& path, const WalkFn& visit, const WalkOptions& options,
             std::optional<base::Error>& err) {
  auto entries = (fs.*list)(path);
  if (!entries) {
    // When the handler returns true for a folder that cannot be listed, the walk goes on with its
    // siblings; otherwise the error ends it.
    if (options.unlisted && options.unlisted(path, entries.error())) return true;
    err = entries.error();
    return false;
  }
  for (const auto& e : *entries) {
    std::string child = join(path, e.name);
    if (!visit(child, e)) return false;
    // Links are visited but not entered, so a link to a parent folder cannot make the walk
    // endless.
    if (e.isDir && !e.isSymlink) {
      if (!walkDir(fs, list, child, visit, options, err)) return false;
    }
  }
  return true;
}

base::Status walkWith(FileSystem& fs, ListFn list, const std::string& root, const WalkFn& visit,
                      const WalkOptions& options) {
  auto info = fs.lstat(root);
  if (!info) return base::Fail(info.error());
  if (info->isSymlink && options.followRoot) {
    auto target = fs.stat(root);
    if (!target) return base::Fail(std::move(target).error());
    // The root's own name, with the facts of the folder it leads to.
    if (target->isDir) {
      info = std::move(*target);
      info->isSymlink = false;
    }
  }
  if (!visit(root, *info)) return base::Status::Ok();
  if (!info->isDir || info->isSymlink) return base::Status::Ok();
  std::optional<base::Error> err;
  // The result is ignored because false can also be a visitor's stop; only err marks a failure.
  walkDir(fs, list, root, visit, options, err);
  if (err) return base::Fail(std::move(*err));
  return base::Status::Ok();
}

}  // namespace

base::Status walk(FileSystem& fs, const std::string& root, const WalkFn& visit) {
  return walkWith(fs, &FileSystem::readDir, root, visit, {});
}

base::Status walkNames(FileSystem& fs, const std::string& root, const WalkFn& visit) {
  return walkWith(fs, &FileSystem::listDir, root, visit, {});
}

base::Status walkNames(FileSystem& fs, const std::string& root, const WalkFn& visit, const WalkOptions& options) {
  return walkWith(fs, &FileSystem::listDir, root, visit, options);
}

// Gives the facts of the path itself, yet fails for a link whose target cannot be reached.
base::Result<FileInfo> lookUp(FileSystem& fs, const std::string& path) {
  auto info = fs.lstat(path);
  if (!info || !info->isSymlink) return info;
  auto target = fs.stat(path);
  if (!target) return base::Fail(std::move(target).error());
  return info;
}

base::Error fileTooLarge(std::string_view path) {
  return base::Error(
             "read " + std::string(path) + ": file is larger than " + std::to_string(kMaxReadBytes >> 20) + " MiB",
             std::make_error_code(std::errc::file_too_large))
      .withOperation("read");
}

std::string join(std::string_view dir, std::string_view name) {
  std::string out(dir);
  // An empty dir adds no separator, so the name stays relative.
  if (!out.empty() && out.back() != separator()) out += separator();
  out += name;
  return out;
}

// With '/' as separator, "/a/b//" is trimmed and gives "b", while a lone "/" gives an empty name.
std::string_view baseName(std::string_view path) {
  while (path.size() > 1 && path.back() == separator()) path.remove_suffix(1);
  auto pos = path.find_last_of(separator());
  if (pos == std::string_view::npos) return path;
  return path.substr(pos + 1);
}

base::Result<std::string> executableFolder() {
  auto exe = executablePath();
  if (!exe) return base::Fail(std::move(exe).error());
  const std::string& p = *exe;
  auto pos = p.find_last_of(separator());
  if (pos == std::string::npos) return std::string(".");
  // The program lies directly in the root, where cutting at 0 would leave an empty path.
  if (pos == 0) return std::string(1, separator());
  return p.substr(0, pos);
}

}  // namespace platform
