/*
 * Turns a host name into its canonical name, its distinct addresses and the reverse name of each,
 * through a table of Winsock calls. The one-argument form only supplies the system's table. A
 * failure becomes text in `error`, returned with the facts known so far.
 */
#include "probe/resolve_windows.h"

#include <algorithm>

#include "probe/aliases.h"

namespace probe {

namespace {

// Winsock is started once for the process and left running.
bool winsockReady() {
  // The result is kept either way: a failed start is not tried again.
  static const bool ready = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return ready;
}

}  // namespace

const NameCalls& systemNameCalls() {
  static const NameCalls calls{
      winsockReady,
      [](const char* name, const addrinfo* hints, addrinfo** list) { return getaddrinfo(name, nullptr, hints, list); },
      [](const sockaddr* address, int length, char* host, size_t hostSize, int flags) {
        return getnameinfo(address, static_cast<socklen_t>(length), host, static_cast<DWORD>(hostSize), nullptr, 0,
                           flags);
      },
      freeaddrinfo,
  };
  return calls;
}

NameFacts lookUpName(const std::string& host) { return lookUpName(host, systemNameCalls()); }

NameFacts lookUpName(const std::string& host, const NameCalls& calls) {
  NameFacts n;
  n.asked = host;
  n.aliasOf = hostAlias(host);
  const std::string& name = n.aliasOf.empty() ? host : n.aliasOf;
  // Set before the calls that can fail, so an early return still carries a usable name.
  n.canonical = name;
  if (!calls.startWinsock()) {
    n.error = "Winsock cannot start";
    return n;
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // One socket type, or the same address could be listed once for each type.
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_CANONNAME;
  addrinfo* list = nullptr;
  if (int rc = calls.getAddrInfo(name.c_str(), &hints, &list); rc != 0) {
    n.error = "Winsock error " + std::to_string(rc);
    return n;
  }
  if (list != nullptr && list->ai_canonname != nullptr && *list->ai_canonname != '\0') {
    n.canonical = list->ai_canonname;
  }
  for (const addrinfo* a = list; a != nullptr; a = a->ai_next) {
    char addr[NI_MAXHOST] = {0};
    const auto len = static_cast<int>(a->ai_addrlen);
    if (calls.getNameInfo(a->ai_addr, len, addr, sizeof addr, NI_NUMERICHOST) != 0) continue;
    // Compared as text; a repeat also skips its reverse look-up.
    if (std::find(n.addresses.begin(), n.addresses.end(), addr) != n.addresses.end()) continue;
    n.addresses.emplace_back(addr);
    char rev[NI_MAXHOST] = {0};
    // NI_NAMEREQD fails when there is no name, instead of giving back the numeric address.
    const bool named = calls.getNameInfo(a->ai_addr, len, rev, sizeof rev, NI_NAMEREQD) == 0;
    n.reverse.emplace_back(addr, named ? rev : "");
  }
  // Everything kept from the list has been copied into strings by now.
  calls.freeAddrInfo(list);
  return n;
}

}  // namespace probe
