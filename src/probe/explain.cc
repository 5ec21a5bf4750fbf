/*
 * Collects what this machine can learn about a server's name, the ticket cache and the KDC, and
 * turns it with a login outcome into a full list of lines and one short clause. gatherFacts does
 * the look-ups and fills a KerberosFacts; explain does none itself and works from that struct
 * alone, so its text can be checked with made-up facts. needsExplanation decides from the outcome
 * alone whether an account is called for. The functions share no state beyond the structs passed
 * between them.
 */
#include "probe/explain.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "connstr/connection.h"

namespace probe {

namespace {

// Breaks the seconds down in UTC rather than local time, so the text does not depend on the
// machine's time zone: 1800003600 gives "2027-01-15 09:00:00 UTC".
std::string utc(int64_t t) {
  const std::time_t tt = static_cast<std::time_t>(t);
  std::tm tm{};
#ifdef _WIN32
  // The two platform calls take their arguments in opposite order: result first here, time first
  // in gmtime_r.
  gmtime_s(&tm, &tt);
#else
  gmtime_r(&tt, &tm);
#endif
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d UTC", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

std::string joined(const std::vector<std::string>& v) {
  std::string s;
  // The separator depends on the text gathered so far, so a single entry gets none and {"a", "b"}
  // gives "a, b".
  for (const std::string& x : v) s += (s.empty() ? "" : ", ") + x;
  return s;
}

// The first address whose reverse name differs from the name the client
// uses, as "addr, named other"; empty when all agree or none has a name, and
// for a server given by its address, where the address is the name.
std::string reverseMismatch(const NameFacts& n) {
  for (const std::string& addr : n.addresses) {
    if (addr == n.canonical) return "";
  }
  // Takes the first differing entry in list order; an address without a name is no evidence either
  // way and is passed over.
  for (const auto& [addr, name] : n.reverse) {
    if (!name.empty() && name != n.canonical) return addr + ", named " + name;
  }
  return "";
}

}  // namespace

bool needsExplanation(const Outcome& o, bool timedOut) {
  switch (o.failed) {
    // An empty scheme counts as not Kerberos too, and explain words it as "no named scheme".
    case Step::Done: return o.authScheme != "KERBEROS";
    case Step::ServerName:
      // The login happens on the first query. A time-out, or a server that
      // could not be reached at all (SQLSTATE 08S01), says nothing about it.
      return !timedOut && o.error && o.error->text().rfind("08S01", 0) != 0;
    case Step::Refused:
    case Step::Open:
    case Step::Session: break;
  }
  return false;
}

std::string servicePrincipal(const std::string& canonicalHost, const std::string& instance, int64_t port) {
  // A port wins over an instance: the instance is used only when the port is 0, and with neither
  // the port becomes 1433.
  if (port == 0 && !instance.empty()) return "MSSQLSvc/" + canonicalHost + ":" + instance;
  return "MSSQLSvc/" + canonicalHost + ":" + std::to_string(port == 0 ? 1433 : port);
}

Explanation explain(const KerberosFacts& f, const Outcome& outcome) {
  Explanation e;
  const NameFacts& n = f.name;
  const TicketFacts& t = f.tickets;
  e.lines.push_back("service principal asked for: " + f.spn);
  if (!n.aliasOf.empty()) e.lines.push_back("name: " + n.asked + " is an alias of " + n.aliasOf);
  // The name that was really resolved: the alias target if there is one. It is a reference into
  // the facts, so no copy is made.
  const std::string& looked = n.aliasOf.empty() ? n.asked : n.aliasOf;
  if (!n.error.empty()) {
    e.lines.push_back("forward: " + looked + " does not resolve: " + n.error);
  } else {
    e.lines.push_back("forward: " + looked + " resolves to " + joined(n.addresses) + " (canonical name " + n.canonical +
                      ")");
    for (const auto& [addr, name] : n.reverse) {
      if (name.empty()) {
        e.lines.push_back("reverse: " + addr + " has no name");
      } else {
        e.lines.push_back("reverse: " + addr + " is named " + name +
                          (name == n.canonical ? "" : ", not " + n.canonical));
      }
    }
  }
  // Stays false for an unreadable cache as well, which is why the expiry test for the brief also
  // checks readable.
  bool tgtOk = false;
  if (!t.readable) {
    e.lines.push_back("ticket cache: not readable on this platform");
  } else if (t.cache.empty() || !t.cacheError.empty()) {
    e.lines.push_back("ticket cache: none" + (t.cacheError.empty() ? std::string() : " (" + t.cacheError + ")"));
  } else {
    e.lines.push_back("ticket cache: " + t.cache + (t.client.empty() ? "" : ", for " + t.client));
    if (t.tgt.empty()) {
      e.lines.push_back("ticket-granting ticket: none");
    } else if (t.tgtEnd <= f.now) {
      e.lines.push_back("ticket-granting ticket: " + t.tgt + ", expired " + utc(t.tgtEnd));
    } else {
      e.lines.push_back("ticket-granting ticket: " + t.tgt + ", valid until " + utc(t.tgtEnd));
      tgtOk = true;
    }
  }
  if (f.kdc.asked) {
    e.lines.push_back(f.kdc.error.empty() ? "KDC: issued a service ticket for " + f.kdc.principal
                                          : "KDC: no service ticket for " + f.kdc.principal + ": " + f.kdc.error);
  }

  // The short form names the first thing in the chain that broke.
  const std::string mismatch = n.error.empty() ? reverseMismatch(n) : "";
  // The order of these tests is the order of the chain: name, cache, ticket-granting ticket, KDC,
  // reverse name. An expired ticket usually makes the KDC request fail too, and testing the KDC
  // first would report the consequence instead of the cause.
  if (!n.error.empty()) {
    e.brief = looked + " does not resolve";
  } else if (t.readable && (t.cache.empty() || !t.cacheError.empty())) {
    e.brief = "no ticket cache";
  } else if (t.readable && t.tgt.empty()) {
    e.brief = "no ticket-granting ticket";
  } else if (t.readable && !tgtOk) {
    e.brief = "ticket-granting ticket expired " + utc(t.tgtEnd);
  } else if (f.kdc.asked && !f.kdc.error.empty()) {
    e.brief = "KDC: " + f.kdc.error;
    // Adds the principal unless the KDC's own text already contains it, so it is not printed
    // twice.
    if (f.kdc.error.find(f.spn) == std::string::npos) e.brief += " (" + f.spn + ")";
    if (!mismatch.empty()) e.brief += "; " + looked + " resolves to " + mismatch;
    if (!n.aliasOf.empty()) e.brief = n.asked + " is an alias of " + n.aliasOf + "; " + e.brief;
  } else if (!mismatch.empty()) {
    e.brief = looked + " resolves to " + mismatch;
    if (!n.aliasOf.empty()) e.brief = n.asked + " is an alias of " + n.aliasOf + "; " + e.brief;
  } else if (outcome.failed == Step::Done) {
    e.brief = "a ticket for " + f.spn + " was issued, yet the session uses " +
              (outcome.authScheme.empty() ? std::string("no named scheme") : outcome.authScheme);
  } else {
    e.brief = "a ticket for " + f.spn + " was issued; the connection failed for another reason";
  }
  return e;
}

// Each step feeds the next: the canonical name goes into the principal, and the principal into the
// KDC request. The connection object serves here to split the server name into computer, instance
// and port.
KerberosFacts gatherFacts(const std::string& fqdn) {
  KerberosFacts f;
  connstr::Connection conn = connstr::NewConnection(fqdn, "", "", "", "dbprobe.exe");
  f.name = lookUpName(conn.Computer());
  f.spn = servicePrincipal(f.name.canonical, conn.Instance(), conn.Port());
  f.tickets = readTickets();
  f.kdc = askKdc(f.spn);
  f.now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  return f;
}

}  // namespace probe
