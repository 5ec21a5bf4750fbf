#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "fileio/reader.h"
#include "platform/fs.h"

namespace fileio {

// Receives each error-level message of the reader; the caller decides where
// it goes (the program's levelled log).
using ErrorLog = std::function<void(const std::string& message)>;

// The records of `name` in the config folder of the executable's folder
// `exeFolder` (or the failure to find it, wrapped with "os.executable"). The
// first record fixes the field count; a malformed row is logged as
// "bad row in ag_names.csv: [fields]" and still returned. Fails only when
// the file cannot be found, opened or read, or is not UTF-8 text (UTF-16).
// A UTF-8 byte-order mark at the start is dropped.
base::Result<std::vector<Record>> ReadConfigCSV(platform::FileSystem& fs, const base::Result<std::string>& exeFolder,
                                                const std::string& name, const ErrorLog& logError);

// ReadConfigCSV handing each record to `visit` as it is read, with the
// row's fault if it had one, instead of collecting them: for callers that
// convert rows one by one.
using RecordFn = std::function<void(Record&& record, const std::optional<ParseError>& fault)>;
base::Status EachConfigCSV(platform::FileSystem& fs, const base::Result<std::string>& exeFolder,
                           const std::string& name, const ErrorLog& logError, const RecordFn& visit);

}  // namespace fileio
