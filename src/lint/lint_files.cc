/*
 * Runs the lint passes that report through the log. Each one makes load options and a trace hook,
 * gives them to a c2 loader, and sends the resulting load through logLoad. Only lintFolder passes
 * on whether anything was found and hands the load over afterwards.
 */
#include "lint/lint_files.h"

#include "report/build.h"

namespace lint {

namespace {

// Logs what a load found and its counts; returns whether it found anything.
bool logLoad(logging::Logger& log, const c2::Load& load) {
  const report::Report r = report::consoleReport(load);
  report::console(r, log);
  return !r.findings.empty();
}

}  // namespace

c2::LoadOptions loadOptions(bool collect, const HeapHint& readyHeap, bool followRoot) {
  // About what an entry takes while the load builds its maps.
  constexpr size_t kHeapPerEntry = 512;
  c2::LoadOptions options;
  options.collect = collect;
  options.followRoot = followRoot;
  // Without a hint both hooks stay unset. With one, 1000 expected entries announce 512000 bytes.
  if (readyHeap) {
    options.expecting = [readyHeap](size_t entries) { readyHeap(entries * kHeapPerEntry); };
    options.readyHeap = readyHeap;
  }
  return options;
}

c2::ReadHook traceReads(logging::Logger& log) {
  // The hook holds log by reference, so log must outlive it.
  return [&log](const std::string& file) { log.logf(logging::Level::Trace, "c2: read: %s", file); };
}

void lintFiles(logging::Logger& log, platform::FileSystem& fs, const base::Result<std::string>& exeFolder,
               const HeapHint& readyHeap) {
  logLoad(log, c2::GetHCLFiles(fs, exeFolder, loadOptions(false, readyHeap), traceReads(log)));
}

bool lintFolder(logging::Logger& log, platform::FileSystem& fs, const std::string& root, const HeapHint& readyHeap,
                const LoadDone& done) {
  c2::Load load = c2::loadFolder(fs, root, loadOptions(false, readyHeap, true), traceReads(log));
  const bool found = logLoad(log, load);
  // Logging comes first, because done may empty the load.
  if (done) done(std::move(load));
  return found;
}

}  // namespace lint
