#pragma once

#include <string>
#include <vector>

#include "base/result.h"
#include "export/logs.h"
#include "platform/fs.h"

namespace hclexport {

// The text of ag_names.hcl: one `ag_name` block per row, each followed by a
// blank line. A row with fewer than three fields fails, naming the row.
base::Result<std::string> renderAGNames(const std::vector<Record>& rows);

// renderAGNames, then the check that the linter reads every value of the
// text back unchanged; `path` names the file in messages.
base::Result<std::string> exportAGNames(const std::string& path, const std::vector<Record>& rows);

// Reads config/ag_names.csv, prints the row count and writes ag_names.hcl
// into `srvpath` once every row is converted and reads back unchanged.
base::Status doAGNames(platform::FileSystem& fs, const std::string& srvpath, const Logs& logs);

}  // namespace hclexport
