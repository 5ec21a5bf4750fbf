// The name look-up of the Kerberos explanation on Windows, driven through
// Winsock calls of the test's own: canonical name, addresses without
// repeats, reverse names, and each failure in words.
#ifdef _WIN32

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "probe/resolve_windows.h"

namespace probe {
namespace {

// An address list as getaddrinfo hands it out, kept in the fake.
struct FakeWinsock {
  bool starts = true;
  // What getAddrInfo returns; 0 lets the look-up succeed.
  int lookUp = 0;
  std::string canonical = "db01.corp.test";
  std::vector<uint32_t> addresses = {0x0A000005, 0x0A000005, 0x0A000006};  // 10.0.0.5 twice, 10.0.0.6
  std::vector<uint32_t> noNumericForm;                                     // addresses whose numeric form fails
  std::string log;

  // The nodes point into `sockets` and at each other, so both must stay in place until the list
  // has been freed.
  std::vector<sockaddr_in> sockets;
  std::vector<addrinfo> nodes;

  // Back to host byte order, so the result compares directly with constants such as 0x0A000005.
  static uint32_t of(const sockaddr* a) { return ntohl(reinterpret_cast<const sockaddr_in*>(a)->sin_addr.s_addr); }

  // The lambdas hold `this`, so the fake must outlive the table and must not be moved.
  NameCalls calls() {
    NameCalls c;
    c.startWinsock = [this] {
      log += std::string("start ") + (starts ? "ok" : "fails") + "\n";
      return starts;
    };
    c.getAddrInfo = [this](const char* name, const addrinfo* hints, addrinfo** list) {
      // The hints are logged with the name, so the expected log also pins what lookUpName() asks
      // for.
      log += "look up " + std::string(name) + " family " + std::to_string(hints->ai_family) + " socktype " +
             std::to_string(hints->ai_socktype) + " flags " + std::to_string(hints->ai_flags) + "\n";
      *list = nullptr;
      // Leaves with a null list, so the caller has nothing to free and the expected log has no
      // "free" line.
      if (lookUp != 0) return lookUp;
      // Both vectors get their full size before any address is taken; growing them in the loop
      // would leave earlier pointers dangling.
      sockets.assign(addresses.size(), sockaddr_in{});
      nodes.assign(addresses.size(), addrinfo{});
      for (size_t i = 0; i < addresses.size(); ++i) {
        sockets[i].sin_family = AF_INET;
        sockets[i].sin_addr.s_addr = htonl(addresses[i]);
        nodes[i].ai_family = AF_INET;
        nodes[i].ai_addrlen = sizeof(sockaddr_in);
        nodes[i].ai_addr = reinterpret_cast<sockaddr*>(&sockets[i]);
        nodes[i].ai_next = i + 1 < addresses.size() ? &nodes[i + 1] : nullptr;
      }
      // Only the first node carries the canonical name, as with getaddrinfo. An empty string gives
      // a pointer to its terminator, not null, which exercises the check for an empty name.
      if (!nodes.empty()) nodes[0].ai_canonname = canonical.data();
      *list = nodes.empty() ? nullptr : nodes.data();
      return 0;
    };
    c.getNameInfo = [this](const sockaddr* a, int length, char* host, size_t size, int flags) {
      const uint32_t v = of(a);
      // Fails unless the caller passes on the node's own ai_addrlen.
      if (length != static_cast<int>(sizeof(sockaddr_in))) return EAI_FAIL;
      if (flags == NI_NUMERICHOST) {
        for (uint32_t bad : noNumericForm)
          if (bad == v) return EAI_FAIL;
        std::snprintf(host, size, "%u.%u.%u.%u", v >> 24, (v >> 16) & 255, (v >> 8) & 255, v & 255);
        return 0;
      }
      if (flags == NI_NAMEREQD && v == 0x0A000005) {
        std::snprintf(host, size, "db01.corp.test");
        return 0;
      }
      return EAI_NONAME;
    };
    c.freeAddrInfo = [this](addrinfo* list) {
      // The list must be given back by its head, the pointer that getAddrInfo handed out.
      log += list == nodes.data() ? "free the list\n" : "free something else\n";
    };
    return c;
  }
};

// Puts the facts on one line, with a reverse entry as address>name, so that a case compares them
// in one go.
std::string shown(const NameFacts& n) {
  std::string out =
      "asked=" + n.asked + " alias=" + n.aliasOf + " canonical=" + n.canonical + " error=" + n.error + " addresses=";
  for (const auto& a : n.addresses) out += a + ";";
  out += " reverse=";
  for (const auto& [address, name] : n.reverse) out += address + ">" + name + ";";
  return out;
}

TEST(WindowsNames, LookUpThroughWinsock) {
  struct Case {
    const char* name;
    // Adjusts a fresh fake before the look-up; a plain function pointer is enough because the
    // lambdas capture nothing.
    void (*change)(FakeWinsock&);
    std::string facts;
    std::string calls;
  };
  // The numbers are AF_UNSPEC (0), SOCK_STREAM (1) and AI_CANONNAME (2).
  const std::string lookUp = "start ok\nlook up db01 family 0 socktype 1 flags 2\n";
  const Case cases[] = {
      {"addresses once each, names where the reverse look-up finds one", [](FakeWinsock&) {},
       "asked=db01 alias= canonical=db01.corp.test error= addresses=10.0.0.5;10.0.0.6; "
       "reverse=10.0.0.5>db01.corp.test;10.0.0.6>;",
       lookUp + "free the list\n"},
      {"no canonical name keeps the name asked", [](FakeWinsock& f) { f.canonical = ""; },
       "asked=db01 alias= canonical=db01 error= addresses=10.0.0.5;10.0.0.6; "
       "reverse=10.0.0.5>db01.corp.test;10.0.0.6>;",
       lookUp + "free the list\n"},
      {"an address without a numeric form is left out", [](FakeWinsock& f) { f.noNumericForm = {0x0A000005}; },
       "asked=db01 alias= canonical=db01.corp.test error= addresses=10.0.0.6; reverse=10.0.0.6>;",
       lookUp + "free the list\n"},
      {"the name is not found", [](FakeWinsock& f) { f.lookUp = WSAHOST_NOT_FOUND; },
       "asked=db01 alias= canonical=db01 error=Winsock error 11001 addresses= reverse=", lookUp},
      {"Winsock does not start", [](FakeWinsock& f) { f.starts = false; },
       "asked=db01 alias= canonical=db01 error=Winsock cannot start addresses= reverse=", "start fails\n"},
  };
  for (const auto& c : cases) {
    FakeWinsock fake;
    c.change(fake);
    const NameFacts n = lookUpName("db01", fake.calls());
    EXPECT_EQ(shown(n), c.facts) << c.name;
    // The log proves the order of calls, and that a list is freed once after a successful look-up.
    EXPECT_EQ(fake.log, c.calls) << c.name;
  }
}

}  // namespace
}  // namespace probe

#endif  // _WIN32
