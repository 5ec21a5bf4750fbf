#include "settings/app.h"

#include "platform/fs.h"

namespace settings {

const base::Result<std::string>& ExecutableFolder() {
  // Looked up once, on first use, so every later request sees the same answer.
  static const base::Result<std::string> folder = platform::executableFolder();
  return folder;
}

std::shared_mutex& mu() {
  static std::shared_mutex m;
  return m;
}

}  // namespace settings
