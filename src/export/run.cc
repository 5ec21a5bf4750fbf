#include "export/run.h"

#include <utility>

#include "export/agnames.h"
#include "base/quote.h"
#include "export/servers.h"
#include "log/keyvalue.h"
#include "log/plain.h"

namespace hclexport {

namespace {

// Folders get the search bit as well: without it no file could be created
// in them.
constexpr uint32_t kFolderPerm = 0700;

// About how much memory an export takes per byte of the store file.
constexpr uint64_t kHeapPerStoreByte = 8;

}  // namespace

base::Result<std::string> configPath(const base::Result<std::string>& exeFolder) {
  if (!exeFolder) return base::Fail(exeFolder.error().wrap("executableFolder"));
  return platform::join(*exeFolder, "config");
}

int run(platform::FileSystem& fs, const base::Result<std::string>& exeFolder, const Logs& logs,
        const HeapNeed& heapNeed) {
  auto fatal = [&](const base::Error& err) {
    logs.print(err.text());
    return 1;
  };
  logs.print("hclexport.exe...");
  auto config = configPath(exeFolder);
  if (!config) return fatal(config.error().wrap("configpath"));
  logs.print("'config' path:  " + *config);
  // The export holds the store, its rendering and the read-back check at
  // once, several times the store file's size.
  if (heapNeed) {
    if (auto store = fs.lstat(platform::join(*config, "connections.json")); store)
      heapNeed(store->size * kHeapPerStoreByte);
  }
  // The config path above exists only when the folder was found.
  const std::string srvpath = platform::join(*exeFolder, "servers");
  logs.print("'servers' path: " + srvpath);
  if (auto st = fs.mkdirAll(srvpath, kFolderPerm); !st) return fatal(st.error());
  // A file its user may not write is refused as a truncating write would
  // refuse it; both are checked first, so that neither is replaced then.
  for (const auto& [step, name] : {std::pair{"doagnames", "ag_names.hcl"}, {"doconnections", "servers.tarnwick.hcl"}}) {
    if (auto st = fs.checkWritable(platform::join(srvpath, name)); !st)
      return fatal(st.error().wrap("os.writefile").wrap(step));
  }
  if (auto st = doAGNames(fs, exeFolder, srvpath, logs); !st) return fatal(st.error().wrap("doagnames"));
  if (auto st = doConnections(fs, exeFolder, srvpath, logs); !st) return fatal(st.error().wrap("doconnections"));
  return 0;
}

int run(std::ostream& err, const HeapNeed& heapNeed) {
  logging::PlainLogger plain(err);
  logging::KeyValueLogger levelled(err);
  // Names and values from the store and the CSV files reach the terminal
  // with their control characters escaped, as in the linter's console log.
  std::string shown;
  Logs logs{[&](std::string_view message) {
              shown.clear();
              base::appendControlsEscaped(shown, message);
              plain.print(shown);
            },
            [&](const std::string& message) { levelled.log(logging::Level::Error, message); }};
  return run(platform::osFileSystem(), platform::executableFolder(), logs, heapNeed);
}

}  // namespace hclexport
