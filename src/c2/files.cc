/*
 * Builds the path of the servers folder, walks a tree for names with a given ending, and reads a
 * file's text. One walk serves both searches: findAll gathers the paths that findEach hands out.
 * Folders that fail to list are returned beside the paths found, so a caller must check both.
 */
#include "c2/files.h"

#include "c2/utils.h"

namespace c2 {

base::Result<std::string> Path(const base::Result<std::string>& exeFolder) {
  if (!exeFolder) return base::Fail(exeFolder.error().wrap("os.executable"));
  return platform::join(*exeFolder, "servers");
}

Found findAll(platform::FileSystem& fs, const std::string& root, const std::string& ext, const FindOptions& options) {
  std::vector<std::string> paths;
  Found found = findEach(fs, root, ext, options, [&paths](std::string path) { paths.push_back(std::move(path)); });
  found.paths = std::move(paths);
  return found;
}

Found findEach(platform::FileSystem& fs, const std::string& root, const std::string& ext, const FindOptions& options,
               const std::function<void(std::string path)>& each) {
  Found found;
  auto ends = [&](std::string_view name) {
    // The size test comes first because the subtraction is unsigned: "a" against ".hcl" would wrap
    // at 1 - 4.
    return name.size() >= ext.size() && name.substr(name.size() - ext.size()) == ext;
  };
  // A folder is listed right after it is visited, so a failed listing that
  // ends the walk is always that of the folder visited last.
  std::string lastFolder = root;
  bool visited = false;  // the root was there
  platform::WalkOptions walk;
  walk.followRoot = options.followRoot;
  if (options.goOn) {
    walk.unlisted = [&](const std::string& folder, const base::Error& e) {
      if (!e.notFound()) found.unlisted.push_back({folder, e});
      return true;
    };
  }
  auto st = platform::walkNames(
      fs, root,
      [&](const std::string& path, const platform::FileInfo& info) {
        visited = true;
        // Folders are not left out here, so one named "x.hcl" is passed on too.
        if (ends(info.name)) each(path);
        if (info.isDir && !info.isSymlink) lastFolder = path;
        return true;
      },
      walk);
  if (!st) {
    // A folder that vanished after the root was visited matches neither branch and leaves no trace
    // in the result.
    if (!st.error().notFound()) {
      found.unlisted.push_back({lastFolder, std::move(st).error()});
    } else if (!visited) {
      found.missing = std::move(st).error();
    }
  }
  return found;
}

base::Result<std::string> ReadFile(platform::FileSystem& fs, const std::string& name, platform::FileBytes& buffer) {
  if (auto read = fs.readFileInto(name, buffer); !read) return base::Fail(std::move(read).error().wrap("os.readfile"));
  return FixSlashes(buffer.view());
}

}  // namespace c2
