#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>

#include "probe/aliases.h"
#include "probe/explain.h"

namespace probe {

namespace {

// Winsock is started once for the process and left running.
bool winsockReady() {
  static const bool ready = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return ready;
}

}  // namespace

NameFacts lookUpName(const std::string& host) {
  NameFacts n;
  n.asked = host;
  n.aliasOf = hostAlias(host);
  const std::string& name = n.aliasOf.empty() ? host : n.aliasOf;
  n.canonical = name;
  if (!winsockReady()) {
    n.error = "Winsock cannot start";
    return n;
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_CANONNAME;
  addrinfo* list = nullptr;
  if (int rc = getaddrinfo(name.c_str(), nullptr, &hints, &list); rc != 0) {
    n.error = "Winsock error " + std::to_string(rc);
    return n;
  }
  if (list != nullptr && list->ai_canonname != nullptr && *list->ai_canonname != '\0') {
    n.canonical = list->ai_canonname;
  }
  for (const addrinfo* a = list; a != nullptr; a = a->ai_next) {
    char addr[NI_MAXHOST] = {0};
    const auto len = static_cast<socklen_t>(a->ai_addrlen);
    if (getnameinfo(a->ai_addr, len, addr, sizeof addr, nullptr, 0, NI_NUMERICHOST) != 0) continue;
    if (std::find(n.addresses.begin(), n.addresses.end(), addr) != n.addresses.end()) continue;
    n.addresses.emplace_back(addr);
    char rev[NI_MAXHOST] = {0};
    const bool named = getnameinfo(a->ai_addr, len, rev, sizeof rev, nullptr, 0, NI_NAMEREQD) == 0;
    n.reverse.emplace_back(addr, named ? rev : "");
  }
  freeaddrinfo(list);
  return n;
}

}  // namespace probe
