#include "fileio/csv.h"

#include "base/text_file.h"

namespace fileio {

namespace {

// The file system reads a file whole; its errors name the failed operation
// first ("open <path>: ..." or "read <path>: ..."), which tells a file that
// could not be opened from one that could not be read.
bool failedAtOpen(const base::Error& err) { return err.message().rfind("open ", 0) == 0; }

}  // namespace

base::Result<std::vector<Record>> ReadConfigCSV(const std::string& name, const ErrorLog& logError,
                                                platform::FileSystem& fs) {
  auto dir = platform::executableFolder();
  if (!dir) return base::Fail(std::move(dir).error().wrap("os.executable"));
  return readConfigCSVIn(fs, *dir, name, logError);
}

base::Result<std::vector<Record>> readConfigCSVIn(platform::FileSystem& fs, const std::string& exeFolder,
                                                  const std::string& name, const ErrorLog& logError) {
  std::vector<Record> records;
  auto st = eachConfigCSVIn(fs, exeFolder, name, logError, [&](Record&& row) { records.push_back(std::move(row)); });
  if (!st) return base::Fail(std::move(st).error());
  return records;
}

base::Status EachConfigCSV(const std::string& name, const ErrorLog& logError, platform::FileSystem& fs,
                           const RecordFn& visit) {
  auto dir = platform::executableFolder();
  if (!dir) return base::Fail(std::move(dir).error().wrap("os.executable"));
  return eachConfigCSVIn(fs, *dir, name, logError, visit);
}

base::Status eachConfigCSVIn(platform::FileSystem& fs, const std::string& exeFolder, const std::string& name,
                             const ErrorLog& logError, const RecordFn& visit) {
  const std::string path = platform::join(platform::join(exeFolder, "config"), name);
  if (auto info = platform::lookUp(fs, path); !info) return base::Fail(std::move(info).error().wrap("os.stat"));
  auto data = fs.readFile(path);
  if (!data) {
    const bool atOpen = failedAtOpen(data.error());
    return base::Fail(std::move(data).error().wrap(atOpen ? "os.open" : "os.read"));
  }
  if (auto st = base::requireUtf8Text(path, *data); !st) return base::Fail(std::move(st).error());
  Reader reader(*data, true);
  while (auto row = reader.next()) {
    // The message names ag_names.csv whatever file is read: it is the one file this reads.
    if (row->error && logError) logError("bad row in ag_names.csv: " + shownRecord(row->record));
    visit(std::move(row->record));
  }
  return base::Status::Ok();
}

}  // namespace fileio
