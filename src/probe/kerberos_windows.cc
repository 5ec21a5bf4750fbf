/*
 * Lists the logon session's Kerberos tickets and requests a service ticket, with each system call
 * made through a SecurityCalls table. The one-argument forms pass the real functions, and a caller
 * may supply others. readTickets connects to the LSA, looks up the package, queries it, copies out
 * what it needs, then frees the reply and disconnects. askKdc acquires credentials, starts a
 * context for the service name, and releases token, context and credentials in that order.
 */
#include "probe/security_windows.h"

#include <cstdio>
#include <string_view>
#include <vector>

#include "platform/winapi.h"
#include "probe/sspi_status.h"

// The logon session's tickets through the LSA, the KDC through SSPI's
// Kerberos package.
namespace probe {

namespace {

// Ties the unsigned constants to the SDK's codes at compile time. The SDK's error codes are
// negative as signed values, hence the casts.
static_assert(static_cast<uint32_t>(SEC_E_TARGET_UNKNOWN) == kSecTargetUnknown);
static_assert(static_cast<uint32_t>(SEC_E_TIME_SKEW) == kSecTimeSkew);
static_assert(static_cast<uint32_t>(SEC_E_NO_CREDENTIALS) == kSecNoCredentials);
static_assert(static_cast<uint32_t>(SEC_E_NO_AUTHENTICATING_AUTHORITY) == kSecNoAuthority);
static_assert(static_cast<uint32_t>(SEC_E_WRONG_PRINCIPAL) == kSecWrongPrincipal);

std::string statusText(SECURITY_STATUS s) { return sspiStatusText(static_cast<uint32_t>(s)); }

std::string statusWord(NTSTATUS s) {
  // The text takes 19 characters and a terminator, so 24 bytes hold it.
  char buf[24];
  std::snprintf(buf, sizeof buf, "NTSTATUS 0x%08lX", static_cast<unsigned long>(s));
  return buf;
}

std::string text(const UNICODE_STRING& s) {
  // Length counts bytes and the buffer need not be terminated: a Length of 10 is five wide
  // characters.
  if (s.Buffer == nullptr) return "";
  return platform::win::utf8(std::wstring_view(s.Buffer, s.Length / sizeof(wchar_t)));
}

}  // namespace

const SecurityCalls& systemSecurityCalls() {
  // Entries are matched by position, so their order has to follow the fields of SecurityCalls.
  static const SecurityCalls calls{
      LsaConnectUntrusted,       LsaLookupAuthenticationPackage, LsaCallAuthenticationPackage, LsaFreeReturnBuffer,
      LsaDeregisterLogonProcess, AcquireCredentialsHandleA,      InitializeSecurityContextA,   FreeContextBuffer,
      DeleteSecurityContext,     FreeCredentialsHandle,
  };
  return calls;
}

TicketFacts readTickets() { return readTickets(systemSecurityCalls()); }

KdcFacts askKdc(const std::string& spn) { return askKdc(spn, systemSecurityCalls()); }

TicketFacts readTickets(const SecurityCalls& calls) {
  TicketFacts t;
  t.cache = "LSA logon session";
  HANDLE lsa = nullptr;
  if (NTSTATUS st = calls.connectLsa(&lsa); st != 0) {
    t.cacheError = "cannot reach the LSA (" + statusWord(st) + ")";
    return t;
  }
  char name[] = MICROSOFT_KERBEROS_NAME_A;
  // Length leaves out the terminating NUL and MaximumLength counts it.
  LSA_STRING package{static_cast<USHORT>(sizeof name - 1), static_cast<USHORT>(sizeof name), name};
  ULONG id = 0;
  if (NTSTATUS st = calls.lookUpPackage(lsa, &package, &id); st != 0) {
    t.cacheError = "no Kerberos package (" + statusWord(st) + ")";
    calls.disconnectLsa(lsa);
    return t;
  }
  KERB_QUERY_TKT_CACHE_REQUEST request{};
  request.MessageType = KerbQueryTicketCacheExMessage;  // LogonId zero: this logon session
  void* reply = nullptr;
  ULONG replyLength = 0;
  NTSTATUS status = 0;
  NTSTATUS st = calls.callPackage(lsa, id, &request, sizeof request, &reply, &replyLength, &status);
  // Two results matter: st says whether the call went through, status what the package answered.
  // The first failure in that order is reported.
  if (st != 0 || status != 0) {
    t.cacheError = "the ticket list cannot be read (" + statusWord(st != 0 ? st : status) + ")";
  } else if (reply != nullptr) {
    const auto* list = static_cast<const KERB_QUERY_TKT_CACHE_EX_RESPONSE*>(reply);
    for (ULONG i = 0; i < list->CountOfTickets; ++i) {
      const KERB_TICKET_CACHE_INFO_EX& ticket = list->Tickets[i];
      const std::string server = text(ticket.ServerName);
      // The added "@" makes client non-empty, so the first ticket alone supplies it.
      if (t.client.empty()) t.client = text(ticket.ClientName) + "@" + text(ticket.ClientRealm);
      // A prefix test at position 0; when several tickets match, the last one stays.
      if (server.rfind("krbtgt/", 0) == 0) {
        t.tgt = server + "@" + text(ticket.ServerRealm);
        FILETIME end;
        end.dwLowDateTime = ticket.EndTime.LowPart;
        end.dwHighDateTime = static_cast<DWORD>(ticket.EndTime.HighPart);
        t.tgtEnd = platform::win::unixNanos(end) / 1000000000;
      }
    }
  }
  // Runs after a refusal too, since a reply may come with a failed status. The strings were copied
  // out above.
  if (reply != nullptr) calls.freeLsaBuffer(reply);
  calls.disconnectLsa(lsa);
  return t;
}

KdcFacts askKdc(const std::string& spn, const SecurityCalls& calls) {
  KdcFacts f;
  f.asked = true;
  f.principal = spn;
  CredHandle cred;
  TimeStamp expiry;
  char package[] = "Kerberos";
  SECURITY_STATUS s = calls.acquireCredentials(nullptr, package, SECPKG_CRED_OUTBOUND, nullptr, nullptr, nullptr,
                                               nullptr, &cred, &expiry);
  if (s != SEC_E_OK) {
    f.error = statusText(s);
    return f;
  }
  // The call takes a writable C string, so the name is copied and terminated.
  std::vector<char> target(spn.begin(), spn.end());
  target.push_back('\0');
  SecBuffer out{0, SECBUFFER_TOKEN, nullptr};
  SecBufferDesc outDesc{SECBUFFER_VERSION, 1, &out};
  CtxtHandle ctx;
  ULONG attrs = 0;
  s = calls.initializeContext(&cred, nullptr, target.data(), ISC_REQ_ALLOCATE_MEMORY, 0, SECURITY_NATIVE_DREP, nullptr,
                              0, &ctx, &outDesc, &attrs, &expiry);
  if (out.pvBuffer != nullptr) calls.freeContextBuffer(out.pvBuffer);
  // Needing another leg counts as success: the service ticket is already in hand, and only the
  // server's answer is outstanding. Either way a context exists and has to be deleted.
  if (s == SEC_E_OK || s == SEC_I_CONTINUE_NEEDED) {
    calls.deleteContext(&ctx);
  } else {
    f.error = statusText(s);
  }
  calls.freeCredentials(&cred);
  return f;
}

}  // namespace probe
