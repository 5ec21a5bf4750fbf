#include "settings/connections.h"

#include <mutex>

#include "base/text_file.h"
#include "settings/app.h"

namespace settings {

namespace {

std::string storePath(const std::string& exeFolder) {
  return platform::join(platform::join(exeFolder, "config"), "connections.json");
}

}  // namespace

Connections newConnections() { return Connections{}; }

base::Status save(const Connections& c, platform::FileSystem& fs, const base::Result<std::string>& exeFolder) {
  if (!exeFolder) return base::Fail(exeFolder.error().wrap("executableFolder"));
  std::unique_lock lock(mu());
  auto st = fs.writeFileAtomic(storePath(*exeFolder), encode(c), 0600);
  if (!st) return base::Fail(std::move(st).error().wrap("writefile"));
  return base::Status::Ok();
}

ReadResult ReadConnections(platform::FileSystem& fs, const base::Result<std::string>& exeFolder) {
  ReadResult r{newConnections(), std::nullopt};
  if (!exeFolder) {
    r.error = exeFolder.error().wrap("executableFolder");
    return r;
  }
  const std::string path = storePath(*exeFolder);
  std::shared_lock lock(mu());
  // Only a missing file (or a dangling link) is handled here; any other
  // failure of the look-up shows up again, with its reason, when the file
  // is read.
  if (auto info = platform::lookUp(fs, path); !info && info.error().notFound()) {
    lock.unlock();  // save writes under the exclusive lock
    auto st = save(r.connections, fs, exeFolder);
    if (!st) r.error = std::move(st).error().wrap("save");
    return r;
  }
  auto data = fs.readFile(path);
  if (!data) {
    r.error = std::move(data).error().wrap("readfile");
    return r;
  }
  if (auto utf8 = base::requireUtf8Text(path, *data); !utf8) {
    r.error = std::move(utf8).error().wrap("unmarshal");
    return r;
  }
  auto st = decode(*data, r.connections);
  if (!st) r.error = std::move(st).error().wrap("unmarshal");
  return r;
}

}  // namespace settings
