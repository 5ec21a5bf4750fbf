/*
 * Reads a CSV file from the config folder beside the executable and hands its rows on one at a
 * time. EachConfigCSV does the work, and ReadConfigCSV collects what it delivers. Each failing
 * step wraps its error with its own prefix, and bad rows are logged without ending the read.
 */
#include "fileio/csv.h"

#include "base/text_file.h"

namespace fileio {

base::Result<std::vector<Record>> ReadConfigCSV(platform::FileSystem& fs, const base::Result<std::string>& exeFolder,
                                                const std::string& name, const ErrorLog& logError) {
  std::vector<Record> records;
  auto st = EachConfigCSV(fs, exeFolder, name, logError,
                          [&](Record&& row, const std::optional<ParseError>&) { records.push_back(std::move(row)); });
  if (!st) return base::Fail(std::move(st).error());
  return records;
}

base::Status EachConfigCSV(platform::FileSystem& fs, const base::Result<std::string>& exeFolder,
                           const std::string& name, const ErrorLog& logError, const RecordFn& visit) {
  if (!exeFolder) return base::Fail(exeFolder.error().wrap("os.executable"));
  const std::string path = platform::join(platform::join(*exeFolder, "config"), name);
  if (auto info = platform::lookUp(fs, path); !info) return base::Fail(std::move(info).error().wrap("os.stat"));
  auto data = fs.readFile(path);
  if (!data) {
    // One readFile call covers both steps, so the failed operation's name picks the prefix.
    const bool atOpen = data.error().operation() == "open";
    return base::Fail(std::move(data).error().wrap(atOpen ? "os.open" : "os.read"));
  }
  if (auto st = base::requireUtf8Text(path, *data); !st) return base::Fail(std::move(st).error());
  // The reader only views this text, so data must outlive the loop.
  Reader reader(*data, true);
  while (auto row = reader.next()) {
    // The message names ag_names.csv whatever file is read: it is the one file this reads.
    if (row->error && logError) logError("bad row in ag_names.csv: " + shownRecord(row->record));
    // Comes after the logging, because visit may move the record's fields away.
    visit(std::move(row->record), row->error);
  }
  return base::Status::Ok();
}

}  // namespace fileio
