/*
 * Finds the list below the executable's folder, reads it whole, checks that it is UTF-8 text and
 * runs it through the CSV reader. The first failure at a step ends the call, so a caller never
 * gets part of the rows.
 */
#include "backup/ignore.h"

#include "base/text_file.h"
#include "base/unicode.h"
#include "files/files.h"

namespace backup {

base::Result<std::vector<fileio::Record>> GetIgnoredBackups(platform::FileSystem& fs,
                                                            const base::Result<std::string>& exeFolder) {
  if (!exeFolder) return base::Fail(exeFolder.error().wrap("os.executable"));
  auto found = files::GetFirst(fs, *exeFolder, {"config/ignoredBackups.csv", "config/ignoredBackups.txt"});
  if (!found) {
    // Only a missing list counts as empty; another look-up failure is reported.
    if (found.error().notFound()) return std::vector<fileio::Record>{};
    return base::Fail(std::move(found).error());
  }
  auto data = fs.readFile(*found);
  if (!data) {
    // A file that opened but could not be read fails as the reader would: unwrapped.
    if (data.error().operation() == "open") return base::Fail(std::move(data).error().wrap("os.open"));
    return base::Fail(std::move(data).error());
  }
  if (auto st = base::requireUtf8Text(*found, *data); !st) return base::Fail(std::move(st).error());
  fileio::Reader reader(*data, false);
  std::vector<fileio::Record> records;
  while (auto row = reader.next()) {
    if (row->error) return base::Fail(base::Error(row->error->text()));
    // Trimmed after parsing, so blanks inside quotes go too: `" a "` becomes `a`.
    for (auto& field : row->record) field = std::string(base::trimSpace(field));
    records.push_back(std::move(row->record));
  }
  return records;
}

}  // namespace backup
