#include "lint/lint_files.h"

#include "platform/memory.h"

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

c2::LoadOptions loadOptions(bool collect) {
  // About what the maps and their texts take per entry. Readying the heap in
  // one step spares a fault per page as the maps grow, which costs markedly
  // on virtual machines.
  constexpr size_t kHeapPerEntry = 512;
  return c2::LoadOptions{collect, [](size_t entries) { platform::reserveHeap(entries * kHeapPerEntry); }};
}

c2::ReadHook traceReads(logging::Logger& log) {
  return [&log](const std::string& file) { log.logf(logging::Level::Trace, "c2: read: %s", file); };
}

void lintFiles(logging::Logger& log, platform::FileSystem& fs, const base::Result<std::string>& exeFolder) {
  logLoad(log, c2::GetHCLFiles(fs, exeFolder, loadOptions(false), traceReads(log)));
}

bool lintFolder(logging::Logger& log, platform::FileSystem& fs, const std::string& root) {
  return logLoad(log, c2::loadFolder(fs, root, loadOptions(false), traceReads(log)));
}

}  // namespace lint
