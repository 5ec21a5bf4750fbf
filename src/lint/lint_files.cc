#include "lint/lint_files.h"

namespace lint {

namespace {

// Logs what a load found and its counts; returns whether it found anything.
bool logLoad(logging::Logger& log, const c2::Load& load) {
  if (load.unlisted) log.log(logging::Level::Error, load.unlisted->text());
  // A decoding problem's detail may hold line breaks that are meant.
  if (load.error) log.log(logging::Level::Error, load.error->text(), base::Controls::KeepLines);
  for (const auto& m : load.messages) log.log(logging::Level::Error, m);
  log.log(logging::Level::Info, "instances: " + std::to_string(load.connections.size()) +
                                    "  ag: " + std::to_string(load.agNames.size()) +
                                    "  (files: " + std::to_string(load.files.size()) + ")");
  return load.unlisted || load.error || !load.messages.empty();
}

}  // namespace

c2::LoadOptions loadOptions(bool collect, const HeapHint& readyHeap, bool followRoot) {
  // About what an entry takes while the load builds its maps.
  constexpr size_t kHeapPerEntry = 512;
  c2::LoadOptions options;
  options.collect = collect;
  options.followRoot = followRoot;
  if (readyHeap) {
    options.expecting = [readyHeap](size_t entries) { readyHeap(entries * kHeapPerEntry); };
    options.readyHeap = readyHeap;
  }
  return options;
}

c2::ReadHook traceReads(logging::Logger& log) {
  return [&log](const std::string& file) { log.logf(logging::Level::Trace, "c2: read: %s", file); };
}

void lintFiles(logging::Logger& log, platform::FileSystem& fs, const base::Result<std::string>& exeFolder,
               const HeapHint& readyHeap) {
  logLoad(log, c2::GetHCLFiles(fs, exeFolder, loadOptions(false, readyHeap), traceReads(log)));
}

bool lintFolder(logging::Logger& log, platform::FileSystem& fs, const std::string& root, const HeapHint& readyHeap) {
  return logLoad(log, c2::loadFolder(fs, root, loadOptions(false, readyHeap, true), traceReads(log)));
}

}  // namespace lint
