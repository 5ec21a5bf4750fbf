#include "platform/console.h"

namespace platform {

std::error_code lastWriteError(const std::ostream& out) {
  const auto* buf = dynamic_cast<const ReasonBuf*>(out.rdbuf());
  return buf ? buf->lastError() : std::error_code();
}

}  // namespace platform
