#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/result.h"
#include "fileio/reader.h"
#include "platform/fs.h"

namespace fileio {

// Receives each error-level message of the reader; the caller decides where
// it goes (the program's levelled log).
using ErrorLog = std::function<void(const std::string& message)>;

// The records of `name` in the config folder beside the executable. The
// first record fixes the field count; a malformed row is logged as
// "bad row in ag_names.csv: [fields]" and still returned. Fails only when
// the file cannot be found, opened or read.
base::Result<std::vector<Record>> ReadConfigCSV(const std::string& name, const ErrorLog& logError,
                                                platform::FileSystem& fs = platform::osFileSystem());

// The same below a given executable folder.
base::Result<std::vector<Record>> readConfigCSVIn(platform::FileSystem& fs, const std::string& exeFolder,
                                                  const std::string& name, const ErrorLog& logError);

}  // namespace fileio
