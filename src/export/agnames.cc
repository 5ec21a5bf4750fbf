#include "export/agnames.h"

#include "export/readback.h"
#include "fileio/csv.h"
#include "hcl/write/document.h"
#include "hcl/write/quote.h"

namespace hclexport {

base::Result<std::string> renderAGNames(const std::vector<Record>& rows) {
  hcl::write::Document doc;
  for (size_t i = 0; i < rows.size(); ++i) {
    const Record& row = rows[i];
    if (row.size() < 3) {
      return base::Fail(base::Error("ag_names.csv row " + std::to_string(i + 1) + " has " +
                                    std::to_string(row.size()) + " field(s), 3 are needed: " + fileio::formatRecord(row)));
    }
    auto& body = doc.body().appendBlock("ag_name");
    body.setAttribute("domain", row[0]);
    body.setAttribute("name", row[1]);
    body.setAttribute("display_name", row[2]);
    doc.body().appendBlankLine();
  }
  return doc.render();
}

base::Result<std::string> exportAGNames(const std::string& path, const std::vector<Record>& rows) {
  auto text = renderAGNames(rows);
  if (!text) return text;
  std::vector<c2::AGName> want;
  want.reserve(rows.size());
  for (const auto& row : rows) {
    want.push_back(c2::AGName{hcl::write::normalText(row[0]), hcl::write::normalText(row[1]),
                              hcl::write::normalText(row[2])});
  }
  if (auto st = checkAGNames(path, *text, want); !st) return base::Fail(std::move(st).error().wrap("readback"));
  return text;
}

base::Status doAGNames(platform::FileSystem& fs, const std::string& srvpath, const Logs& logs) {
  auto rows = fileio::ReadConfigCSV("ag_names.csv", logs.error, fs);
  if (!rows) return base::Fail(std::move(rows).error().wrap("fileio.readconfigcsv"));
  logs.print("AG names: " + std::to_string(rows->size()));
  const std::string path = platform::join(srvpath, "ag_names.hcl");
  auto text = exportAGNames(path, *rows);
  if (!text) return base::Fail(std::move(text).error());
  if (auto st = fs.writeFileAtomic(path, *text, 0600); !st) return base::Fail(std::move(st).error().wrap("os.writefile"));
  return base::Status::Ok();
}

}  // namespace hclexport
