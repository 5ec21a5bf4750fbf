/*
 * Resolves the name, then tries a datagram connect on its addresses in turn until one succeeds. An
 * unresolved name passes, and so does a failure that says nothing about routing.
 */
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "platform/net.h"

namespace platform {

base::Status checkRoute(std::string_view host, int port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* list = nullptr;
  const std::string name(host);
  const std::string service = std::to_string(port);
  if (getaddrinfo(name.c_str(), service.c_str(), &hints, &list) != 0 || list == nullptr) {
    return base::Status::Ok();
  }
  // Connecting a datagram socket only picks a route; no packet leaves.
  int firstError = 0;
  bool routed = false;
  for (addrinfo* a = list; a != nullptr && !routed; a = a->ai_next) {
    const int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    if (connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
      routed = true;
    } else if (firstError == 0) {
      // Read before close, which may overwrite errno; later failures leave the first one in place.
      firstError = errno;
    }
    close(fd);
  }
  freeaddrinfo(list);
  if (routed) return base::Status::Ok();
  // This is still 0 when no socket could be opened, so that case passes as well.
  if (firstError != ENETUNREACH && firstError != EHOSTUNREACH) return base::Status::Ok();
  return base::Fail(
      base::systemError("connect", hostPort(host, port), std::error_code(firstError, std::generic_category())));
}

}  // namespace platform
