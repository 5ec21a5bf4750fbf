/*
 * Groups ignored-backups rows by server text and renders the resulting map as one line of text.
 */
#include "export/ignored.h"

#include "c2/utils.h"

namespace hclexport {

BackupMap ignored2Map(const std::vector<Record>& ignored, const Print& print) {
  BackupMap bumap;
  for (const auto& row : ignored) {
    if (row.size() != 2 && row.size() != 3) {
      print("ERROR: skipped: " + fileio::shownRecord(row));
      continue;
    }
    // The entry is created before the size test, so a two-field row still lists its server, with
    // no backups.
    auto& list = bumap[c2::FixSlashes(row[1])];
    if (row.size() == 3) list.push_back(row[2]);
  }
  return bumap;
}

std::string formatMap(const BackupMap& bumap) {
  std::string out = "map[";
  bool first = true;
  for (const auto& [key, list] : bumap) {
    if (!first) out.push_back(' ');
    first = false;
    out += key;
    out.push_back(':');
    out += fileio::formatRecord(list);
  }
  out.push_back(']');
  return out;
}

}  // namespace hclexport
