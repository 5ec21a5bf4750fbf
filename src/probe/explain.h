#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "probe/session.h"

// Why an integrated login did not end in Kerberos, from what the client
// can find out by itself.
namespace probe {

// How a host name resolves.
struct NameFacts {
  std::string asked;      // the host part of the server name
  std::string aliasOf;    // set when an alias file mapped `asked` to this name
  std::string canonical;  // the canonical name, or `asked` when none
  std::vector<std::string> addresses;
  std::vector<std::pair<std::string, std::string>> reverse;  // address, its name ("" when none)
  std::string error;                                         // why the forward look-up failed
};

// The client's ticket cache.
struct TicketFacts {
  std::string cache;       // its name, empty when there is none
  std::string cacheError;  // why it could not be read
  std::string client;      // the principal it belongs to
  std::string tgt;         // the ticket-granting ticket's server principal, empty when none
  int64_t tgtEnd = 0;      // its expiry, seconds since 1970 (UTC)
  bool readable = true;    // false where the platform cannot list tickets
};

// The KDC's answer to a request for a service ticket.
struct KdcFacts {
  bool asked = false;
  std::string principal;  // the full principal asked for
  std::string error;      // empty when a ticket was issued
};

struct KerberosFacts {
  std::string spn;
  NameFacts name;
  TicketFacts tickets;
  KdcFacts kdc;
  int64_t now = 0;  // seconds since 1970 (UTC)
};

struct Explanation {
  std::string brief;               // one short clause for a table cell
  std::vector<std::string> lines;  // the whole account
};

// Whether an outcome calls for an explanation: the login failed (not the
// network before it), or it succeeded with a scheme other than Kerberos.
bool needsExplanation(const Outcome& o, bool timedOut);

// The service principal name a client asks for: MSSQLSvc/host:port, or
// MSSQLSvc/host:instance for a named instance without a port.
std::string servicePrincipal(const std::string& canonicalHost, const std::string& instance, int64_t port);

// The account of `facts` for an `outcome`.
Explanation explain(const KerberosFacts& facts, const Outcome& outcome);

// Gathers the facts for the server name `fqdn` from this machine: name
// resolution, ticket cache and the KDC.
KerberosFacts gatherFacts(const std::string& fqdn);

// The platform's side of gathering (kerberos_*.cc, resolve_*.cc).
NameFacts lookUpName(const std::string& host);
TicketFacts readTickets();
KdcFacts askKdc(const std::string& spn);

}  // namespace probe
