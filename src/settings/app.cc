/*
 * Holds one process-wide mutex, built when mu() is first called.
 */
#include "settings/app.h"

namespace settings {

std::shared_mutex& mu() {
  static std::shared_mutex m;
  return m;
}

}  // namespace settings
