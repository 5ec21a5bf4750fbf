#include "lint/run.h"

#include <vector>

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

// Why the folder named by -path cannot be linted: it is missing or is no
// folder. A link to a folder is taken (the walk follows it for the named
// folder alone).
std::optional<base::Error> notAFolder(platform::FileSystem& fs, const std::string& path) {
  auto info = fs.lstat(path);
  if (!info) return std::move(info).error().wrap("path");
  if (info->isSymlink) {
    auto target = fs.stat(path);
    if (!target) return std::move(target).error().wrap("path");
    info = std::move(*target);
  }
  if (!info->isDir) return base::Error("path: '" + path + "' is not a folder");
  return std::nullopt;
}

// The working directory that report paths are shown relative to; empty
// when it cannot be found (paths are then shown as the walk gave them).
std::string workingDirectory() {
  auto cwd = platform::workingDirectory();
  return cwd ? *cwd : std::string();
}

// The load of a run of one pass, left to the system: the process ends right
// after, and freeing the many parts of a large load would only cost time.
// Still reachable from here, so no leak checker takes it for one.
void leaveToExit(c2::Load&& load) {
  static auto* const left = new std::vector<c2::Load>();
  left->push_back(std::move(load));
}

// One pass over the folder named by -path, then the exit status: 0 when it
// found nothing, 1 when it found something, 2 when the folder is missing or
// is no folder, or the output could not be written. Text goes through the
// console log on `out` as in watch mode; a report goes to `out` alone, and
// the log (trace lines, the fatal line) to `err`.
int runOnce(const flags::LinterOptions& opts, std::ostream& out, std::ostream& err, const HeapHint& readyHeap) {
  Format format = formatNamed(opts.format);
  logging::Logger log(format == Format::Text ? out : err, err);
  setLevel(log, opts);
  // The status tells of a failed write; one note on `err` says why.
  if (format == Format::Text) log.setOnWriteFailure(logging::Logger::OnWriteFailure::NoteFirstAndStop);
  platform::FileSystem& fs = platform::osFileSystem();
  if (auto bad = notAFolder(fs, opts.path)) {
    log.log(logging::Level::Fatal, bad->text());
    if (format == Format::Sarif) {
      // A SARIF log of the failed run, so that CI uploads what went wrong.
      report::Report stopped;
      stopped.stopped = report::validText(bad->text());
      if (auto failed = writeReport(stopped, format, out)) log.log(logging::Level::Fatal, failed->text());
    }
    return 2;
  }
  if (format == Format::Text) {
    bool found = lintFolder(log, fs, opts.path, readyHeap, leaveToExit);
    if (log.writeFailed()) return 2;
    return found ? 1 : 0;
  }
  PassResult pass = reportPass(fs, {opts.path, workingDirectory()}, format, out, log, readyHeap, true, leaveToExit);
  if (pass.writeError) {
    log.log(logging::Level::Fatal, pass.writeError->text());
    return 2;
  }
  return pass.found ? 1 : 0;
}

// Watch mode in a machine-readable format: each pass writes its report to
// `out`; the start-up line (only with -debug or -trace) and the loop's lines
// go to `err`. A report that cannot be written ends the process as a fatal
// line does.
int runReports(const flags::LinterOptions& opts, const base::Result<std::string>& exeFolder, const std::string& start,
               std::ostream& out, std::ostream& err, const HeapHint& readyHeap) {
  Format format = formatNamed(opts.format);
  logging::Logger log(err, err);
  setLevel(log, opts);
  if (opts.debug || opts.trace) log.log(logging::Level::Info, start);
  platform::FileSystem& fs = platform::osFileSystem();
  const std::string cwd = workingDirectory();
  auto pass = [&] {
    PassResult r = reportServers(fs, exeFolder, cwd, format, out, log, readyHeap);
    if (r.writeError) log.fatal(r.writeError->text());
  };
  pass();
  LoopLog loopLog(log);
  return watch::runLoop({opts.path, opts.watch, opts.tick}, watch::osDeps(loopLog, [&](bool) { pass(); }));
}

}  // namespace

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, const HeapHint& readyHeap) {
  flags::Parsed parsed = flags::parseLinterOptions(args, err);
  if (!parsed.options) return parsed.exitStatus;
  const flags::LinterOptions& opts = *parsed.options;
  if (opts.once) return runOnce(opts, out, err, readyHeap);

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
  if (formatNamed(opts.format) != Format::Text) return runReports(opts, exeFolder, start, out, err, readyHeap);
  log.log(logging::Level::Info, start);

  platform::FileSystem& fs = platform::osFileSystem();
  lintFiles(log, fs, exeFolder, readyHeap);

  LoopLog loopLog(log);
  return watch::runLoop({opts.path, opts.watch, opts.tick},
                        watch::osDeps(loopLog, [&](bool) { lintFiles(log, fs, exeFolder, readyHeap); }));
}

}  // namespace lint
