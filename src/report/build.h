#pragma once

#include <string>

#include "c2/config_map.h"
#include "platform/fs.h"
#include "report/report.h"

namespace report {

// The linted folder: the path the load walked, and the name the report
// shows it under (see rootName).
struct Folder {
  std::string root;
  std::string name;
};

// The report of a collecting load of `folder.root`. Files with findings are
// read again (without the rewrite) to turn byte offsets into positions; a
// file that cannot be read any more keeps its findings without regions.
Report build(const c2::Load& load, const Folder& folder, platform::FileSystem& fs);

}  // namespace report
