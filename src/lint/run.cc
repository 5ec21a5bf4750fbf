#include "lint/run.h"

#include "flags/duration.h"
#include "flags/linter_options.h"
#include "lint/lint_files.h"
#include "log/console.h"
#include "watch/loop.h"

namespace lint {

namespace {

// The watch loop's lines go to the console log.
class LoopLog final : public watch::LoopLog {
 public:
  explicit LoopLog(logging::Logger& log) : log_(log) {}
  bool enabled(watch::Level level) const override { return log_.enabled(map(level)); }
  void write(watch::Level level, std::string_view message) override { log_.log(map(level), message); }

 private:
  static logging::Level map(watch::Level level) {
    switch (level) {
      case watch::Level::Fatal: return logging::Level::Fatal;
      case watch::Level::Debug: return logging::Level::Debug;
      case watch::Level::Trace: return logging::Level::Trace;
    }
    return logging::Level::Fatal;
  }
  logging::Logger& log_;
};

}  // namespace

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

  LoopLog loopLog(log);
  return watch::runLoop({opts.path, opts.watch, opts.tick},
                        watch::osDeps(loopLog, [&](bool ticked) { lintFiles(log, fs, ticked); }));
}

}  // namespace lint
