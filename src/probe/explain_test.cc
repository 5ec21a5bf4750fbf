/*
 * Checks the wording and the choice of brief in explain, the form of service principal names, and
 * which outcomes need an explanation. The facts are built by hand around a fixed time, so no
 * network, ticket cache or clock is involved. Each explain case starts from a healthy set of
 * facts, changes what it needs, and compares the entire text, so a changed word, line or order
 * shows up as a failure.
 */
#include "probe/explain.h"

#include <gtest/gtest.h>

namespace probe {
namespace {

constexpr int64_t kNow = 1800000000;  // 2027-01-15 08:00:00 UTC

// The baseline in which every link holds: forward and reverse names agree, the ticket-granting
// ticket is valid and the KDC has issued a ticket. Changing a value here changes the expected text
// of many cases below.
KerberosFacts healthy() {
  KerberosFacts f;
  f.spn = "MSSQLSvc/db01.corp.test:1433";
  f.name.asked = "db01";
  f.name.canonical = "db01.corp.test";
  f.name.addresses = {"10.0.0.5"};
  f.name.reverse = {{"10.0.0.5", "db01.corp.test"}};
  f.tickets.cache = "FILE:/tmp/krb5cc_1000";
  f.tickets.client = "alice@CORP.TEST";
  f.tickets.tgt = "krbtgt/CORP.TEST@CORP.TEST";
  // One hour after kNow, hence the "valid until 2027-01-15 09:00:00 UTC" in the expected texts.
  f.tickets.tgtEnd = kNow + 3600;
  // The error stays empty, which explain reads as a ticket issued.
  f.kdc.asked = true;
  f.kdc.principal = "MSSQLSvc/db01.corp.test:1433@CORP.TEST";
  f.now = kNow;
  return f;
}

// A login refused by the server: the text starts with 42000, not 08S01, so needsExplanation treats
// it as a login failure and not as an unreachable host.
Outcome loginFailed() {
  Outcome o;
  o.failed = Step::ServerName;
  o.error = base::Error("42000: Login failed for user ''. (18456)");
  return o;
}

// Sets no failed step and relies on the default being Step::Done, which the "session uses NTLM"
// text below depends on.
Outcome ntlm() {
  Outcome o;
  o.authScheme = "NTLM";
  return o;
}

// Flattens brief and lines into one string, each ending in a newline, so a single comparison
// covers content, order and any extra line.
std::string show(const Explanation& e) {
  std::string s = "brief: " + e.brief + "\n";
  for (const auto& l : e.lines) s += l + "\n";
  return s;
}

TEST(Explain, NamesTheFirstBrokenLinkAndListsTheFacts) {
  // The lines shared by cases that leave the name and the cache as healthy() set them; cases that
  // change either spell out their whole text.
  const std::string lines =
      "service principal asked for: MSSQLSvc/db01.corp.test:1433\n"
      "forward: db01 resolves to 10.0.0.5 (canonical name db01.corp.test)\n"
      "reverse: 10.0.0.5 is named db01.corp.test\n"
      "ticket cache: FILE:/tmp/krb5cc_1000, for alice@CORP.TEST\n";
  struct Case {
    const char* title;
    // A plain function pointer, so the lambdas in the table cannot capture anything; they work on
    // the facts they are given and on constants such as kNow.
    void (*change)(KerberosFacts&);
    Outcome outcome;
    std::string want;
  } cases[] = {
      {"principal missing from the realm",
       [](KerberosFacts& f) { f.kdc.error = "Server not found in Kerberos database"; }, loginFailed(),
       "brief: KDC: Server not found in Kerberos database (MSSQLSvc/db01.corp.test:1433)\n" + lines +
           "ticket-granting ticket: krbtgt/CORP.TEST@CORP.TEST, valid until 2027-01-15 09:00:00 UTC\n"
           "KDC: no service ticket for MSSQLSvc/db01.corp.test:1433@CORP.TEST: Server not found in Kerberos "
           "database\n"},
      {"ticket issued, yet NTLM", [](KerberosFacts&) {}, ntlm(),
       "brief: a ticket for MSSQLSvc/db01.corp.test:1433 was issued, yet the session uses NTLM\n" + lines +
           "ticket-granting ticket: krbtgt/CORP.TEST@CORP.TEST, valid until 2027-01-15 09:00:00 UTC\n"
           "KDC: issued a service ticket for MSSQLSvc/db01.corp.test:1433@CORP.TEST\n"},
      {"ticket issued, login refused", [](KerberosFacts&) {}, loginFailed(),
       "brief: a ticket for MSSQLSvc/db01.corp.test:1433 was issued; the connection failed for another reason\n" +
           lines +
           "ticket-granting ticket: krbtgt/CORP.TEST@CORP.TEST, valid until 2027-01-15 09:00:00 UTC\n"
           "KDC: issued a service ticket for MSSQLSvc/db01.corp.test:1433@CORP.TEST\n"},
      {"expired ticket-granting ticket",
       [](KerberosFacts& f) {
         // One minute before kNow gives 07:59:00. The KDC error is set as well, to show that the
         // brief names the expired ticket ahead of the KDC's complaint while the lines still
         // report both.
         f.tickets.tgtEnd = kNow - 60;
         f.kdc.error = "Ticket expired";
       },
       loginFailed(),
       "brief: ticket-granting ticket expired 2027-01-15 07:59:00 UTC\n" + lines +
           "ticket-granting ticket: krbtgt/CORP.TEST@CORP.TEST, expired 2027-01-15 07:59:00 UTC\n"
           "KDC: no service ticket for MSSQLSvc/db01.corp.test:1433@CORP.TEST: Ticket expired\n"},
      {"no ticket cache",
       [](KerberosFacts& f) {
         // Resets to the defaults, where readable is true, so the cache counts as missing rather
         // than unlistable. The cache name is kept on purpose: a cacheError alone is enough for
         // "none", even when a name is known.
         f.tickets = TicketFacts{};
         f.tickets.cache = "FILE:/tmp/krb5cc_1000";
         f.tickets.cacheError = "No credentials cache found";
         // With asked back to false the expected text has no KDC line at all.
         f.kdc = KdcFacts{};
       },
       loginFailed(),
       "brief: no ticket cache\n"
       "service principal asked for: MSSQLSvc/db01.corp.test:1433\n"
       "forward: db01 resolves to 10.0.0.5 (canonical name db01.corp.test)\n"
       "reverse: 10.0.0.5 is named db01.corp.test\n"
       "ticket cache: none (No credentials cache found)\n"},
      {"cache without a ticket-granting ticket",
       [](KerberosFacts& f) {
         // tgtEnd keeps its future value; explain checks for an empty tgt first, so that time is
         // never printed.
         f.tickets.tgt.clear();
         f.kdc.error = "Matching credential not found";
       },
       loginFailed(),
       "brief: no ticket-granting ticket\n" + lines +
           "ticket-granting ticket: none\n"
           "KDC: no service ticket for MSSQLSvc/db01.corp.test:1433@CORP.TEST: Matching credential not found\n"},
      {"name resolves to a host with another name, and the KDC knows no such principal",
       [](KerberosFacts& f) {
         // Brings three parts together in one brief: the alias goes in front, the KDC error in the
         // middle, the reverse mismatch at the end. From here on the text speaks of db02, the
         // alias target, and sqlold appears only where the alias is named.
         f.name.asked = "sqlold";
         f.name.aliasOf = "db02";
         f.name.canonical = "db02";
         // The same pair as in healthy(); it becomes a mismatch because the canonical name is now
         // db02.
         f.name.reverse = {{"10.0.0.5", "db01.corp.test"}};
         f.spn = "MSSQLSvc/db02:1433";
         f.kdc.principal = "MSSQLSvc/db02:1433@CORP.TEST";
         f.kdc.error = "Server not found in Kerberos database";
       },
       loginFailed(),
       "brief: sqlold is an alias of db02; KDC: Server not found in Kerberos database (MSSQLSvc/db02:1433); db02 "
       "resolves to 10.0.0.5, named db01.corp.test\n"
       "service principal asked for: MSSQLSvc/db02:1433\n"
       "name: sqlold is an alias of db02\n"
       "forward: db02 resolves to 10.0.0.5 (canonical name db02)\n"
       "reverse: 10.0.0.5 is named db01.corp.test, not db02\n"
       "ticket cache: FILE:/tmp/krb5cc_1000, for alice@CORP.TEST\n"
       "ticket-granting ticket: krbtgt/CORP.TEST@CORP.TEST, valid until 2027-01-15 09:00:00 UTC\n"
       "KDC: no service ticket for MSSQLSvc/db02:1433@CORP.TEST: Server not found in Kerberos database\n"},
      {"name does not resolve",
       [](KerberosFacts& f) {
         f.name.canonical = "db01";
         f.name.addresses.clear();
         f.name.reverse.clear();
         // A forward error outranks everything else in the brief, including the KDC error set
         // below, and replaces the address and reverse lines with one "does not resolve" line.
         f.name.error = "Name or service not known";
         f.spn = "MSSQLSvc/db01:1433";
         f.kdc.principal = "MSSQLSvc/db01:1433@CORP.TEST";
         f.kdc.error = "Server not found in Kerberos database";
       },
       loginFailed(),
       "brief: db01 does not resolve\n"
       "service principal asked for: MSSQLSvc/db01:1433\n"
       "forward: db01 does not resolve: Name or service not known\n"
       "ticket cache: FILE:/tmp/krb5cc_1000, for alice@CORP.TEST\n"
       "ticket-granting ticket: krbtgt/CORP.TEST@CORP.TEST, valid until 2027-01-15 09:00:00 UTC\n"
       "KDC: no service ticket for MSSQLSvc/db01:1433@CORP.TEST: Server not found in Kerberos database\n"},
      {"server given by its address: the reverse name is no mismatch; the KDC's text names the principal",
       [](KerberosFacts& f) {
         f.name.asked = f.name.canonical = "10.0.0.5";
         f.spn = "MSSQLSvc/10.0.0.5:1433";
         f.kdc.principal = "MSSQLSvc/10.0.0.5:1433@CORP.TEST";
         // Contains the principal, so the brief does not repeat it in parentheses; the clock skew
         // case shows the opposite.
         f.kdc.error = "Server MSSQLSvc/10.0.0.5:1433@CORP.TEST not found in Kerberos database";
       },
       loginFailed(),
       "brief: KDC: Server MSSQLSvc/10.0.0.5:1433@CORP.TEST not found in Kerberos database\n"
       "service principal asked for: MSSQLSvc/10.0.0.5:1433\n"
       "forward: 10.0.0.5 resolves to 10.0.0.5 (canonical name 10.0.0.5)\n"
       "reverse: 10.0.0.5 is named db01.corp.test, not 10.0.0.5\n"
       "ticket cache: FILE:/tmp/krb5cc_1000, for alice@CORP.TEST\n"
       "ticket-granting ticket: krbtgt/CORP.TEST@CORP.TEST, valid until 2027-01-15 09:00:00 UTC\n"
       "KDC: no service ticket for MSSQLSvc/10.0.0.5:1433@CORP.TEST: Server MSSQLSvc/10.0.0.5:1433@CORP.TEST not "
       "found in Kerberos database\n"},
      {"clock skew, tickets not listable (Windows)",
       [](KerberosFacts& f) {
         f.tickets = TicketFacts{};
         // An unlistable cache skips the cache and ticket checks, although the cache name is empty
         // here, and the brief moves on to the KDC. The outcome is a session that did open with
         // NTLM, yet the KDC error still comes before the text for a finished login.
         f.tickets.readable = false;
         f.kdc.error = "the clocks of this machine and the KDC are too far apart (SEC_E_TIME_SKEW)";
       },
       ntlm(),
       "brief: KDC: the clocks of this machine and the KDC are too far apart (SEC_E_TIME_SKEW) "
       "(MSSQLSvc/db01.corp.test:1433)\n"
       "service principal asked for: MSSQLSvc/db01.corp.test:1433\n"
       "forward: db01 resolves to 10.0.0.5 (canonical name db01.corp.test)\n"
       "reverse: 10.0.0.5 is named db01.corp.test\n"
       "ticket cache: not readable on this platform\n"
       "KDC: no service ticket for MSSQLSvc/db01.corp.test:1433@CORP.TEST: the clocks of this machine and the "
       "KDC are too far apart (SEC_E_TIME_SKEW)\n"},
  };
  for (const Case& c : cases) {
    // Fresh facts for each case, so no change leaks into the next one; the title in the message
    // tells which case failed.
    KerberosFacts f = healthy();
    c.change(f);
    EXPECT_EQ(show(explain(f, c.outcome)), c.want) << c.title;
  }
}

// Covers the four combinations of instance and port: neither gives 1433, either one alone is used,
// and with both the port 1500 replaces the instance.
TEST(Explain, ServicePrincipalNamesPortOrInstance) {
  EXPECT_EQ(servicePrincipal("db01.corp.test", "", 0), "MSSQLSvc/db01.corp.test:1433");
  EXPECT_EQ(servicePrincipal("db01.corp.test", "", 14330), "MSSQLSvc/db01.corp.test:14330");
  EXPECT_EQ(servicePrincipal("db01.corp.test", "SQL2019", 0), "MSSQLSvc/db01.corp.test:SQL2019");
  EXPECT_EQ(servicePrincipal("db01.corp.test", "SQL2019", 1500), "MSSQLSvc/db01.corp.test:1500");
}

// A session with another scheme or a refused login needs an explanation; Kerberos, a time-out, an
// unreachable server and failures in the Open or Session steps do not.
TEST(Explain, OnlyLoginsThatDidNotEndInKerberosAreExplained) {
  Outcome kerberos;
  kerberos.authScheme = "KERBEROS";
  Outcome opened;
  // Carries an error, as the session outcome below does, to show that the failed step decides here
  // and not the mere presence of an error.
  opened.failed = Step::Open;
  opened.error = base::Error("invalid port");
  Outcome session;
  session.failed = Step::Session;
  session.error = base::Error("no row");
  EXPECT_FALSE(needsExplanation(kerberos, false));
  EXPECT_TRUE(needsExplanation(ntlm(), false));
  EXPECT_TRUE(needsExplanation(loginFailed(), false));
  EXPECT_FALSE(needsExplanation(loginFailed(), true));
  EXPECT_FALSE(needsExplanation(opened, false));
  EXPECT_FALSE(needsExplanation(session, false));
  Outcome unreachable;
  unreachable.failed = Step::ServerName;
  // Same step as loginFailed(), so only the 08S01 at the very start of the text turns the answer
  // to false.
  unreachable.error = base::Error("08S01: Unable to connect: Adaptive Server is unavailable (20009)");
  EXPECT_FALSE(needsExplanation(unreachable, false));
}

}  // namespace
}  // namespace probe
