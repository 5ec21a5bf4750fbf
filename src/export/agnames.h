#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "c2/hcl_connections.h"
#include "export/logs.h"
#include "fileio/reader.h"
#include "platform/fs.h"

namespace hclexport {

// Builds ag_names.hcl one row at a time: one `ag_name` block per row, each
// followed by a blank line. The text is read back in parts as it grows, so
// the export holds the text and one part's decoding, never a tree of the
// whole file. A text the linter would not read (larger than its file limit)
// is not kept beyond that limit.
class AGNamesFile {
 public:
  // `path` names the file in messages; `maxBytes` is the largest text the
  // linter reads.
  explicit AGNamesFile(std::string path, uint64_t maxBytes = platform::kMaxReadBytes);

  // `fault`: what the CSV reader found wrong with the row, if anything; a
  // row cut short by it is refused naming that fault.
  void add(const Record& row, const std::optional<fileio::ParseError>& fault = std::nullopt);

  // Rows added so far.
  size_t rows() const { return rows_; }

  // The checked text, or the first fault: a row with fewer than three
  // fields, else a value that would not read back unchanged (wrapped with
  // "readback"), else a file too large for the linter (also "readback").
  base::Result<std::string> finish() &&;

 private:
  void checkPart();

  std::string path_;
  uint64_t maxBytes_;
  size_t rows_ = 0;
  std::string text_;
  uint64_t size_ = 0;     // the whole text's size, also past the limit
  std::string block_;     // one row's block, reused
  size_t partStart_ = 0;  // where the part not yet checked begins
  size_t partRow_ = 0;    // and its first row
  std::vector<c2::AGName> want_;
  std::optional<base::Error> shortRow_;
  std::optional<base::Error> lost_;
};

// The text of ag_names.hcl for `rows`, checked as above.
base::Result<std::string> exportAGNames(const std::string& path, const std::vector<Record>& rows);

// Reads config/ag_names.csv below `exeFolder`, prints the row count and
// writes ag_names.hcl into `srvpath` once every row is converted and reads
// back unchanged.
base::Status doAGNames(platform::FileSystem& fs, const base::Result<std::string>& exeFolder, const std::string& srvpath,
                       const Logs& logs);

}  // namespace hclexport
