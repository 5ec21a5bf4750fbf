#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "base/error.h"
#include "base/result.h"
#include "lint/lint_files.h"
#include "log/console.h"
#include "platform/fs.h"
#include "report/build.h"

namespace lint {

enum class Format { Text, Json, Sarif, Github };

// The format named by the -format option's value (one of its choices).
Format formatNamed(const std::string& name);

// What one pass in a machine-readable format gave.
struct PassResult {
  bool found = false;                     // the report holds findings
  std::optional<base::Error> writeError;  // its write to the output failed
};

// Writes the whole report `r` in `format` to `out` at once. A failed write
// gives "report: write standard output: <reason>".
[[nodiscard]] std::optional<base::Error> writeReport(const report::Report& r, Format format, std::ostream& out);

// One pass in a machine-readable format: a load of `folder` that goes on
// past every problem, its whole report written to `out` at once. Trace
// lines go to `log`. `followRoot` loads a root that is a link to a folder;
// `done` is given the load once the report is written.
PassResult reportPass(platform::FileSystem& fs, const report::Folder& folder, Format format, std::ostream& out,
                      logging::Logger& log, const HeapHint& readyHeap = {}, bool followRoot = false,
                      const LoadDone& done = {});

// The same over the servers folder inside the executable's folder
// `exeFolder` (or the failure to find it), its paths shown relative to
// `cwd`.
PassResult reportServers(platform::FileSystem& fs, const base::Result<std::string>& exeFolder, const std::string& cwd,
                         Format format, std::ostream& out, logging::Logger& log, const HeapHint& readyHeap = {});

}  // namespace lint
