#pragma once

#include <map>
#include <string>
#include <vector>

#include "export/print.h"

namespace hclexport {

// Server text (after FixSlashes) to its list of ignored backups, keys in
// ascending byte order. Found by any text form of a key.
using BackupMap = std::map<std::string, std::vector<std::string>, std::less<>>;

// Builds the map from the ignored-backups rows: field 2 names the server,
// field 3 (when present) is one list entry. A row of other than two or
// three fields is printed as skipped.
BackupMap ignored2Map(const std::vector<Record>& ignored, const Print& print);

// "map[key:[a b] other:[]]": every key and element as it stands.
std::string formatMap(const BackupMap& bumap);

}  // namespace hclexport
