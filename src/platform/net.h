#pragma once

#include <string>
#include <string_view>

#include "base/result.h"

namespace platform {

// Asks the routing table whether `host` can be reached on TCP `port`, without
// sending anything: an error ("connect HOST:PORT: network is unreachable")
// only when the name resolves and no address of it has a route. A name that
// does not resolve is not this check's to report; it passes.
base::Status checkRoute(std::string_view host, int port);

// "host:port", an IPv6 address in brackets.
std::string hostPort(std::string_view host, int port);

}  // namespace platform
