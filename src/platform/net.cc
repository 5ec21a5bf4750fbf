/*
 * Joins a host and port, bracketing a host that contains a colon: ::1 and 80 give [::1]:80.
 */
#include "platform/net.h"

namespace platform {

std::string hostPort(std::string_view host, int port) {
  std::string h(host);
  if (h.find(':') != std::string::npos) h = "[" + h + "]";
  return h + ":" + std::to_string(port);
}

}  // namespace platform
