#pragma once

#include <string>

#include "c2/config_map.h"
#include "platform/fs.h"
#include "report/report.h"

namespace report {

// The linted folder: the path the load walked, and the working directory
// that the report's paths are shown relative to (see shownPath).
struct Folder {
  std::string root;
  std::string cwd;
};

// The report of a collecting load of `folder.root`. Files with findings are
// read again (without the rewrite) to turn byte offsets into positions; a
// file that cannot be read any more keeps its findings without regions.
Report build(const c2::Load& load, const Folder& folder, platform::FileSystem& fs);

// The report of a load for the text form (see console): the same findings
// in the same order, their texts as the load gave them (the console log
// escapes what a terminal must not get), without files or places.
Report consoleReport(const c2::Load& load);

}  // namespace report
