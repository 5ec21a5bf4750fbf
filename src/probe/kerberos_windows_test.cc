// The Kerberos explanation's Windows side, driven through LSA and SSPI calls
// of the test's own: what it reads from the logon session's ticket list,
// what it makes of each refusal, and that it releases what it was given.
#ifdef _WIN32

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "probe/security_windows.h"
#include "probe/sspi_status.h"

namespace probe {
namespace {

// 2027-01-15 09:00:00 UTC as a FILETIME count (100 ns since 1601).
constexpr int64_t kEndUnix = 1799917200;
// Turns seconds into 100 ns ticks and adds the ticks between 1601 and 1970, giving
// 134443908000000000. The code under test has to turn this back into 1799917200.
constexpr int64_t kEndFileTime = kEndUnix * 10000000LL + 116444736000000000LL;

// The four names of one cached ticket. The end time is not among them, as makeReply gives every
// ticket the same one.
struct Ticket {
  std::wstring client, clientRealm, server, serverRealm;
};

// A fake LSA and SSPI: each call is logged as one line, and answers come
// from the fields below.
struct FakeSecurity {
  // A fresh fake succeeds at each call, so a test sets just the status it wants to fail. The
  // fields call and protocol are separate because a package can refuse although the call itself
  // went through.
  NTSTATUS connect = 0;
  NTSTATUS lookUp = 0;
  NTSTATUS call = 0;
  NTSTATUS protocol = 0;
  // No value means the reply pointer stays null, while an empty vector still produces a reply that
  // has to be freed.
  std::optional<std::vector<Ticket>> tickets;  // the reply, when there is one
  SECURITY_STATUS acquire = SEC_E_OK;
  SECURITY_STATUS initialize = SEC_I_CONTINUE_NEEDED;
  bool token = true;  // initialize hands back an allocated token

  std::string log;
  // These two own the memory handed to the code under test, so they have to live until it has
  // finished reading the reply.
  std::vector<std::wstring> strings;  // what the reply's names point into
  std::vector<unsigned char> reply;
  char tokenBytes[4] = {1, 2, 3, 4};

  void line(const std::string& s) { log += s + "\n"; }

  static std::string word(const std::string& what, long status) {
    // Two characters of prefix, eight digits and the terminator make 11 bytes.
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(status));
    return what + " -> " + code;
  }

  // Keeps a copy in strings and points the result at it, so the name outlives the argument. Length
  // is in bytes: L"alice" gives 10.
  UNICODE_STRING unicode(const std::wstring& s) {
    strings.push_back(s);
    const std::wstring& kept = strings.back();
    const auto bytes = static_cast<USHORT>(kept.size() * sizeof(wchar_t));
    return UNICODE_STRING{bytes, bytes, const_cast<wchar_t*>(kept.c_str())};
  }

  void makeReply() {
    const size_t n = tickets->size();
    // Reserves room for four names per ticket before any is added. Growing the vector later would
    // move the strings, and short ones keep their characters inside the object, so the pointers
    // already handed out would dangle.
    strings.reserve(4 * n);
    // The response type already contains one ticket entry, so there is room to spare. Even with no
    // tickets the buffer is not empty, which gives the reply a non-null address.
    reply.assign(sizeof(KERB_QUERY_TKT_CACHE_EX_RESPONSE) + n * sizeof(KERB_TICKET_CACHE_INFO_EX), 0);
    auto* list = reinterpret_cast<KERB_QUERY_TKT_CACHE_EX_RESPONSE*>(reply.data());
    list->MessageType = KerbQueryTicketCacheExMessage;
    list->CountOfTickets = static_cast<ULONG>(n);
    for (size_t i = 0; i < n; ++i) {
      KERB_TICKET_CACHE_INFO_EX& t = list->Tickets[i];
      t.ClientName = unicode((*tickets)[i].client);
      t.ClientRealm = unicode((*tickets)[i].clientRealm);
      t.ServerName = unicode((*tickets)[i].server);
      t.ServerRealm = unicode((*tickets)[i].serverRealm);
      t.EndTime.QuadPart = kEndFileTime;
    }
  }

  // Builds the table of calls from lambdas that hold this object's address. The fake must
  // therefore stay in place while the table is used, and a copy needs a table of its own.
  SecurityCalls calls() {
    SecurityCalls c;
    c.connectLsa = [this](PHANDLE h) {
      // Logged before answering, so a refused call shows up in the log as well.
      line(word("connect", connect));
      *h = connect == 0 ? reinterpret_cast<HANDLE>(0x1234) : nullptr;
      return connect;
    };
    c.lookUpPackage = [this](HANDLE, PLSA_STRING name, PULONG id) {
      // Takes exactly Length characters, so a length that counted the terminator would put a NUL
      // in the log and fail the comparison.
      line(word("look up " + std::string(name->Buffer, name->Length), lookUp));
      *id = 7;
      return lookUp;
    };
    c.callPackage = [this](HANDLE, ULONG id, PVOID request, ULONG, PVOID* out, PULONG length, PNTSTATUS status) {
      const auto* r = static_cast<const KERB_QUERY_TKT_CACHE_REQUEST*>(request);
      // Logs the package id and the logon id, which shows that the 7 from the lookup was passed on
      // and that the request names logon 0, the current session.
      line(word("call package " + std::to_string(id) + ", ticket list of logon " + std::to_string(r->LogonId.LowPart),
                call));
      *out = nullptr;
      *length = 0;
      *status = protocol;
      // Independent of both statuses, so a refusal can arrive together with a reply.
      if (tickets) {
        makeReply();
        *out = reply.data();
        *length = static_cast<ULONG>(reply.size());
      }
      return call;
    };
    c.freeLsaBuffer = [this](PVOID p) {
      // Compares addresses, so freeing any other pointer leaves a different line in the log.
      line(p == reply.data() ? "free the reply" : "free something else");
      return NTSTATUS{0};
    };
    c.disconnectLsa = [this](HANDLE) {
      line("disconnect");
      return NTSTATUS{0};
    };
    c.acquireCredentials = [this](LPSTR, LPSTR package, ULONG use, PVOID, PVOID, SEC_GET_KEY_FN, PVOID, PCredHandle,
                                  PTimeStamp) {
      line(word("acquire " + std::string(package) + (use == SECPKG_CRED_OUTBOUND ? " outbound" : " other"), acquire));
      return acquire;
    };
    c.initializeContext = [this](PCredHandle, PCtxtHandle, SEC_CHAR* target, ULONG request, ULONG, ULONG,
                                 PSecBufferDesc, ULONG, PCtxtHandle, PSecBufferDesc out, PULONG, PTimeStamp) {
      // The allocation flag goes into the log because, without it, SSPI would expect the caller to
      // provide the token buffer.
      const bool allocate = (request & ISC_REQ_ALLOCATE_MEMORY) != 0;
      line(word("initialize for " + std::string(target) + (allocate ? ", allocating" : ""), initialize));
      // Hands out the fake's own bytes through the caller's descriptor. With token off, the buffer
      // pointer stays as the caller set it, and no free is expected.
      if (token) {
        out->pBuffers[0].pvBuffer = tokenBytes;
        out->pBuffers[0].cbBuffer = sizeof tokenBytes;
      }
      return initialize;
    };
    c.freeContextBuffer = [this](PVOID p) {
      line(p == tokenBytes ? "free the token" : "free something else");
      return SECURITY_STATUS{SEC_E_OK};
    };
    c.deleteContext = [this](PCtxtHandle) {
      line("delete the context");
      return SECURITY_STATUS{SEC_E_OK};
    };
    c.freeCredentials = [this](PCredHandle) {
      line("free the credentials");
      return SECURITY_STATUS{SEC_E_OK};
    };
    return c;
  }
};

// Puts the facts on one line, so a single comparison covers them and a mismatch shows them
// together.
std::string shown(const TicketFacts& t) {
  return "cache=" + t.cache + " error=" + t.cacheError + " client=" + t.client + " tgt=" + t.tgt +
         " end=" + std::to_string(t.tgtEnd);
}

// Each row pairs a fake's answers with the facts and the exact call log they should produce. The
// rows fail one step later each time, then succeed with an empty list and with two tickets.
TEST(WindowsTickets, ReadFromTheLogonSessionAndReleased) {
  struct Case {
    const char* name;
    FakeSecurity fake;
    std::string facts;
    std::string calls;
  };
  const std::string lookUp = "look up Kerberos -> 0x00000000\n";
  const std::string call = "call package 7, ticket list of logon 0 -> 0x00000000\n";
  // Makes a default fake, applies one row's change and returns it by value, so rows share no
  // state.
  auto with = [](auto change) {
    FakeSecurity f;
    change(f);
    return f;
  };
  const Case cases[] = {
      {"the LSA cannot be reached", with([](FakeSecurity& f) { f.connect = static_cast<NTSTATUS>(0xC0000022); }),
       "cache=LSA logon session error=cannot reach the LSA (NTSTATUS 0xC0000022) client= tgt= end=0",
       "connect -> 0xC0000022\n"},
      {"no Kerberos package", with([](FakeSecurity& f) { f.lookUp = static_cast<NTSTATUS>(0xC00000FE); }),
       "cache=LSA logon session error=no Kerberos package (NTSTATUS 0xC00000FE) client= tgt= end=0",
       "connect -> 0x00000000\nlook up Kerberos -> 0xC00000FE\ndisconnect\n"},
      {"the call fails", with([](FakeSecurity& f) { f.call = static_cast<NTSTATUS>(0xC0000001); }),
       "cache=LSA logon session error=the ticket list cannot be read (NTSTATUS 0xC0000001) client= tgt= end=0",
       "connect -> 0x00000000\n" + lookUp + "call package 7, ticket list of logon 0 -> 0xC0000001\ndisconnect\n"},
      {"the package refuses, with a reply to free", with([](FakeSecurity& f) {
         f.protocol = static_cast<NTSTATUS>(0xC000005F);
         // An empty list rather than none, so there is a reply to release although the package
         // refused.
         f.tickets = std::vector<Ticket>{};
       }),
       "cache=LSA logon session error=the ticket list cannot be read (NTSTATUS 0xC000005F) client= tgt= end=0",
       "connect -> 0x00000000\n" + lookUp + call + "free the reply\ndisconnect\n"},
      {"an empty list", with([](FakeSecurity& f) { f.tickets = std::vector<Ticket>{}; }),
       "cache=LSA logon session error= client= tgt= end=0",
       "connect -> 0x00000000\n" + lookUp + call + "free the reply\ndisconnect\n"},
      {"a service ticket, then the ticket-granting ticket", with([](FakeSecurity& f) {
         // The service ticket comes first to show that it supplies the client but is not taken for
         // the ticket-granting ticket.
         f.tickets = std::vector<Ticket>{
             {L"alice", L"CORP.TEST", L"MSSQLSvc/db01.corp.test:1433", L"CORP.TEST"},
             {L"alice", L"CORP.TEST", L"krbtgt/CORP.TEST", L"CORP.TEST"},
         };
       }),
       "cache=LSA logon session error= client=alice@CORP.TEST tgt=krbtgt/CORP.TEST@CORP.TEST end=" +
           std::to_string(kEndUnix),
       "connect -> 0x00000000\n" + lookUp + call + "free the reply\ndisconnect\n"},
  };
  for (const auto& c : cases) {
    // The row is const and calls() binds to an address, so each run works on its own copy with an
    // empty log.
    FakeSecurity fake = c.fake;
    const TicketFacts t = readTickets(fake.calls());
    EXPECT_EQ(shown(t), c.facts) << c.name;
    // Comparing the whole log checks order as well as presence: a missing, repeated or early
    // release changes the text.
    EXPECT_EQ(fake.log, c.calls) << c.name;
  }
}

std::string shown(const KdcFacts& k) {
  return std::string(k.asked ? "asked" : "not asked") + " principal=" + k.principal + " error=" + k.error;
}

// Covers success with and without a token, two refusals by the context call and one at the
// credentials. Every row expects the name to be asked for and reported unchanged.
TEST(WindowsKdc, AsksForTheServiceTicketAndReleasesEverything) {
  const std::string spn = "MSSQLSvc/db01.corp.test:1433";
  const std::string acquired = "acquire Kerberos outbound -> 0x00000000\n";
  struct Case {
    const char* name;
    SECURITY_STATUS acquire;
    SECURITY_STATUS initialize;
    bool token;
    std::string facts;
    std::string calls;
  };
  // A refused context is not deleted, but the credentials are still freed. When acquiring fails
  // there is nothing to free, so the log ends after one line.
  const Case cases[] = {
      {"a ticket: the first leg's token is freed, the context deleted", SEC_E_OK, SEC_I_CONTINUE_NEEDED, true,
       "asked principal=" + spn + " error=",
       acquired + "initialize for " + spn +
           ", allocating -> 0x00090312\nfree the token\ndelete the context\n"
           "free the credentials\n"},
      {"done in one leg without a token", SEC_E_OK, SEC_E_OK, false, "asked principal=" + spn + " error=",
       acquired + "initialize for " + spn + ", allocating -> 0x00000000\ndelete the context\nfree the credentials\n"},
      {"the KDC knows no such principal", SEC_E_OK, SEC_E_TARGET_UNKNOWN, false,
       "asked principal=" + spn + " error=" + sspiStatusText(kSecTargetUnknown),
       acquired + "initialize for " + spn + ", allocating -> 0x80090303\nfree the credentials\n"},
      {"the clocks differ", SEC_E_OK, SEC_E_TIME_SKEW, false,
       "asked principal=" + spn + " error=" + sspiStatusText(kSecTimeSkew),
       acquired + "initialize for " + spn + ", allocating -> 0x80090324\nfree the credentials\n"},
      {"no credentials to start with", SEC_E_NO_CREDENTIALS, SEC_E_OK, false,
       "asked principal=" + spn + " error=" + sspiStatusText(kSecNoCredentials),
       "acquire Kerberos outbound -> 0x8009030E\n"},
  };
  for (const auto& c : cases) {
    FakeSecurity fake;
    fake.acquire = c.acquire;
    fake.initialize = c.initialize;
    fake.token = c.token;
    const KdcFacts k = askKdc(spn, fake.calls());
    EXPECT_EQ(shown(k), c.facts) << c.name;
    EXPECT_EQ(fake.log, c.calls) << c.name;
  }
}

}  // namespace
}  // namespace probe

#endif  // _WIN32
