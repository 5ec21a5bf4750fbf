#include "lint/run.h"

#include "flags/duration.h"
#include "flags/linter_options.h"
#include "lint/lint_files.h"
#include "lint/report_pass.h"
#include "log/console.h"
#include "platform/fs.h"
#include "platform/process.h"
#include "report/text.h"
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

void setLevel(logging::Logger& log, const flags::LinterOptions& opts) {
  if (opts.debug) log.setLevel(logging::Level::Debug);
  if (opts.trace) log.setLevel(logging::Level::Trace);
}

// One pass over the folder named by -path, then the exit status: 0 when it
// found nothing, 1 when it found something, 2 when the folder is missing or
// is no folder. Text goes through the console log on `out` as in watch mode;
// a report goes to `out` alone, and the log (trace lines, the fatal line) to
// `err`.
int runOnce(const flags::LinterOptions& opts, std::ostream& out, std::ostream& err) {
  Format format = formatNamed(opts.format);
  logging::Logger log(format == Format::Text ? out : err, err);
  setLevel(log, opts);
  platform::FileSystem& fs = platform::osFileSystem();
  auto info = fs.lstat(opts.path);
  std::optional<base::Error> bad;
  if (!info) {
    bad = std::move(info).error().wrap("path");
  } else if (!info->isDir) {
    bad = base::Error("path: '" + opts.path + "' is not a folder");
  }
  if (bad) {
    log.log(logging::Level::Fatal, bad->text());
    return 2;
  }
  bool found = false;
  if (format == Format::Text) {
    found = lintFolder(log, fs, opts.path);
  } else {
    auto cwd = platform::workingDirectory();
    report::Folder folder{opts.path, report::rootName(opts.path, cwd ? *cwd : std::string())};
    found = reportPass(fs, folder, format, out, log);
  }
  return found ? 1 : 0;
}

// Watch mode in a machine-readable format: each pass writes its report to
// `out`; the start-up line (only with -debug or -trace) and the loop's lines
// go to `err`.
int runReports(const flags::LinterOptions& opts, const base::Result<std::string>& exeFolder,
               const std::string& start, std::ostream& out, std::ostream& err) {
  Format format = formatNamed(opts.format);
  logging::Logger log(err, err);
  setLevel(log, opts);
  if (opts.debug || opts.trace) log.log(logging::Level::Info, start);
  platform::FileSystem& fs = platform::osFileSystem();
  reportServers(fs, exeFolder, format, out, log);
  LoopLog loopLog(log);
  return watch::runLoop({opts.path, opts.watch, opts.tick}, watch::osDeps(loopLog, [&](bool) {
                          reportServers(fs, exeFolder, format, out, log);
                        }));
}

}  // namespace

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  flags::Parsed parsed = flags::parseLinterOptions(args, err);
  if (!parsed.options) return parsed.exitStatus;
  const flags::LinterOptions& opts = *parsed.options;
  if (opts.once) return runOnce(opts, out, err);

  logging::Logger log(out, err);
  setLevel(log, opts);

  std::string start = "linter: path: '" + opts.path + "', poll: " + flags::formatDuration(opts.watch) +
                      "  tick: " + flags::formatDuration(opts.tick);
  if (opts.debug || opts.trace) {
    std::string name(logging::levelName(log.level()));
    for (auto& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    start += " (" + name + ")";
  }
  // Every pass lints the servers folder beside the executable, looked up once.
  const base::Result<std::string> exeFolder = platform::executableFolder();
  if (formatNamed(opts.format) != Format::Text) return runReports(opts, exeFolder, start, out, err);
  log.log(logging::Level::Info, start);

  platform::FileSystem& fs = platform::osFileSystem();
  lintFiles(log, fs, exeFolder);

  LoopLog loopLog(log);
  return watch::runLoop({opts.path, opts.watch, opts.tick},
                        watch::osDeps(loopLog, [&](bool) { lintFiles(log, fs, exeFolder); }));
}

}  // namespace lint
