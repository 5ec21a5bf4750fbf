#include "lint/lint_files.h"

#include "c2/config_map.h"

namespace lint {

void lintFiles(logging::Logger& log, platform::FileSystem& fs, bool /*ticked*/) {
  c2::Load load = c2::GetHCLFiles(fs, [&log](const std::string& file) {
    log.logf(logging::Level::Trace, "c2: read: %s", file);
  });
  if (load.unlisted) log.log(logging::Level::Error, load.unlisted->text());
  if (load.error) log.log(logging::Level::Error, load.error->text());
  for (const auto& m : load.messages) log.log(logging::Level::Error, m);
  log.log(logging::Level::Info, "instances: " + std::to_string(load.connections.size()) +
                                    "  ag: " + std::to_string(load.agNames.size()) +
                                    "  (files: " + std::to_string(load.files.size()) + ")");
}

}  // namespace lint
