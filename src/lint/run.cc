#include "lint/run.h"

#include "flags/duration.h"
#include "flags/linter_options.h"
#include "lint/lint_files.h"
#include "log/console.h"

namespace lint {

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  flags::Parsed parsed = flags::parseLinterOptions(args, err);
  if (!parsed.options) return parsed.exitStatus;
  const flags::LinterOptions& opts = *parsed.options;

  logging::Logger log(out, err);
  if (opts.debug) log.setLevel(logging::Level::Debug);
  if (opts.trace) log.setLevel(logging::Level::Trace);

  std::string start = "linter: path: '" + opts.path + "', poll: " + flags::formatDuration(opts.watch) +
                      "  tick: " + flags::formatDuration(opts.tick);
  if (opts.debug || opts.trace) {
    std::string name(logging::levelName(log.level()));
    for (auto& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    start += " (" + name + ")";
  }
  log.log(logging::Level::Info, start);

  platform::FileSystem& fs = platform::osFileSystem();
  lintFiles(log, fs, false);
  return 0;
}

}  // namespace lint
