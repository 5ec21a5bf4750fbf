#include "lint/lint_files.h"


namespace lint {

namespace {

// Logs what a load found and its counts; returns whether it found anything.
bool logLoad(logging::Logger& log, const c2::Load& load) {
  if (load.unlisted) log.log(logging::Level::Error, load.unlisted->text());
  if (load.error) log.log(logging::Level::Error, load.error->text());
  for (const auto& m : load.messages) log.log(logging::Level::Error, m);
  log.log(logging::Level::Info, "instances: " + std::to_string(load.connections.size()) +
                                    "  ag: " + std::to_string(load.agNames.size()) +
                                    "  (files: " + std::to_string(load.files.size()) + ")");
  return load.unlisted || load.error || !load.messages.empty();
}

}  // namespace

c2::LoadOptions loadOptions(bool collect, const HeapHint& readyHeap) {
  // About what an entry takes while the load builds its maps.
  constexpr size_t kHeapPerEntry = 512;
  if (!readyHeap) return c2::LoadOptions{collect, {}};
  return c2::LoadOptions{collect, [readyHeap](size_t entries) { readyHeap(entries * kHeapPerEntry); }};
}

c2::ReadHook traceReads(logging::Logger& log) {
  return [&log](const std::string& file) { log.logf(logging::Level::Trace, "c2: read: %s", file); };
}

void lintFiles(logging::Logger& log, platform::FileSystem& fs, const base::Result<std::string>& exeFolder,
               const HeapHint& readyHeap) {
  logLoad(log, c2::GetHCLFiles(fs, exeFolder, loadOptions(false, readyHeap), traceReads(log)));
}

bool lintFolder(logging::Logger& log, platform::FileSystem& fs, const std::string& root,
                const HeapHint& readyHeap) {
  return logLoad(log, c2::loadFolder(fs, root, loadOptions(false, readyHeap), traceReads(log)));
}

}  // namespace lint
