#include <winsock2.h>
#include <ws2tcpip.h>

#include <string>
#include <system_error>

#include "platform/net.h"
#include "platform/winapi.h"

namespace platform {

namespace {

// The two answers of the routing table in the words of other systems; the C
// runtime here has no text for the portable codes.
base::Error routeError(std::string_view host, int port, int code) {
  const bool net = code == WSAENETUNREACH;
  return base::Error("connect " + hostPort(host, port) + (net ? ": network is unreachable" : ": no route to host"),
                     std::make_error_code(net ? std::errc::network_unreachable : std::errc::host_unreachable));
}

}  // namespace

base::Status checkRoute(std::string_view host, int port) {
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return base::Status::Ok();
  ADDRINFOW hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;
  ADDRINFOW* list = nullptr;
  const std::wstring name = win::wide(host);
  const std::wstring service = std::to_wstring(port);
  int firstError = 0;
  bool routed = false;
  bool resolved = GetAddrInfoW(name.c_str(), service.c_str(), &hints, &list) == 0 && list != nullptr;
  // Connecting a datagram socket only picks a route; no packet leaves.
  for (ADDRINFOW* a = resolved ? list : nullptr; a != nullptr && !routed; a = a->ai_next) {
    SOCKET s = socket(a->ai_family, a->ai_socktype, a->ai_protocol);
    if (s == INVALID_SOCKET) continue;
    if (connect(s, a->ai_addr, static_cast<int>(a->ai_addrlen)) == 0) {
      routed = true;
    } else if (firstError == 0) {
      firstError = WSAGetLastError();
    }
    closesocket(s);
  }
  if (list != nullptr) FreeAddrInfoW(list);
  WSACleanup();
  if (!resolved || routed) return base::Status::Ok();
  if (firstError != WSAENETUNREACH && firstError != WSAEHOSTUNREACH) return base::Status::Ok();
  return base::Fail(routeError(host, port, firstError));
}

}  // namespace platform
