#include "export/agnames.h"

#include "export/readback.h"
#include "fileio/csv.h"
#include "hcl/bulk.h"
#include "hcl/write.h"

namespace hclexport {

namespace {

// The size of the parts read back one at a time: large enough that the
// parts' fixed costs vanish, small enough that decoding one stays a few
// megabytes.
constexpr size_t kPartBytes = 256 * 1024;

}  // namespace

AGNamesFile::AGNamesFile(std::string path, uint64_t maxBytes) : path_(std::move(path)), maxBytes_(maxBytes) {}

void AGNamesFile::add(const Record& row, const std::optional<fileio::ParseError>& fault) {
  const size_t index = rows_++;
  if (shortRow_) return;
  if (row.size() < 3) {
    const std::string name = "ag_names.csv row " + std::to_string(index + 1);
    // A quote fault drops the faulty field and those after it: the fault,
    // not the count, is what to mend.
    if (fault && fault->kind != fileio::ParseError::Kind::FieldCount) {
      shortRow_ = base::Error(name + ": " + fault->cause() + "; the fields before it: " + fileio::shownRecord(row));
    } else {
      shortRow_ = base::Error(name + " has " + std::to_string(row.size()) +
                              " field(s), 3 are needed: " + fileio::shownRecord(row));
    }
    return;
  }
  const hcl::write::AttributeRef attributes[] = {{"domain", std::string_view(row[0])},
                                                 {"name", std::string_view(row[1])},
                                                 {"display_name", std::string_view(row[2])}};
  block_.clear();
  hcl::write::appendBlock(block_, 0, "ag_name", {}, attributes);
  block_.push_back('\n');
  size_ += block_.size();
  // Past the first fault, and past the linter's limit, the rows are only
  // checked for their length.
  if (lost_ || size_ > maxBytes_) return;
  text_ += block_;
  want_.push_back(
      c2::AGName{hcl::write::normalText(row[0]), hcl::write::normalText(row[1]), hcl::write::normalText(row[2])});
  if (text_.size() - partStart_ >= kPartBytes) checkPart();
}

void AGNamesFile::checkPart() {
  if (!want_.empty()) {
    const std::string_view part = std::string_view(text_).substr(partStart_);
    if (auto st = checkAGNames(path_, part, want_, partRow_); !st) lost_ = std::move(st).error().wrap("readback");
  }
  partStart_ = text_.size();
  partRow_ += want_.size();
  want_.clear();
}

base::Result<std::string> AGNamesFile::finish() && {
  if (shortRow_) return base::Fail(std::move(*shortRow_));
  if (!lost_) checkPart();
  if (lost_) return base::Fail(std::move(*lost_));
  if (auto st = fitsTheLinter(path_, size_, maxBytes_); !st) return base::Fail(std::move(st).error().wrap("readback"));
  return std::move(text_);
}

base::Result<std::string> exportAGNames(const std::string& path, const std::vector<Record>& rows) {
  AGNamesFile file(path);
  for (const auto& row : rows) file.add(row);
  return std::move(file).finish();
}

base::Status doAGNames(platform::FileSystem& fs, const base::Result<std::string>& exeFolder, const std::string& srvpath,
                       const Logs& logs) {
  const std::string path = platform::join(srvpath, "ag_names.hcl");
  AGNamesFile file(path);
  auto read = fileio::EachConfigCSV(
      fs, exeFolder, "ag_names.csv", logs.error,
      [&](Record&& row, const std::optional<fileio::ParseError>& fault) { file.add(row, fault); });
  if (!read) return base::Fail(std::move(read).error().wrap("fileio.readconfigcsv"));
  logs.print("AG names: " + std::to_string(file.rows()));
  auto text = std::move(file).finish();
  if (!text) return base::Fail(std::move(text).error());
  if (auto st = fs.writeFileAtomic(path, *text, 0600); !st)
    return base::Fail(std::move(st).error().wrap("os.writefile"));
  return base::Status::Ok();
}

}  // namespace hclexport
