#pragma once

// The Winsock calls of the name look-up that the Kerberos explanation makes
// on Windows, as one table, so that tests can hand it calls of their own.
// Only *_windows.cc files include this header.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstddef>
#include <functional>
#include <string>

#include "probe/explain.h"

namespace probe {

struct NameCalls {
  std::function<bool()> startWinsock;
  std::function<int(const char* name, const addrinfo* hints, addrinfo** list)> getAddrInfo;
  // getnameinfo for the host part only.
  std::function<int(const sockaddr* address, int length, char* host, size_t hostSize, int flags)> getNameInfo;
  std::function<void(addrinfo* list)> freeAddrInfo;
};

// The system's Winsock (started once for the process and left running).
const NameCalls& systemNameCalls();

// lookUpName() over `calls`.
NameFacts lookUpName(const std::string& host, const NameCalls& calls);

}  // namespace probe
