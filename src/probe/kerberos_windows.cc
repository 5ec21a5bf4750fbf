#define SECURITY_WIN32
#include <windows.h>
#include <security.h>
#include <sspi.h>

#include <cstdio>
#include <vector>

#include "probe/explain.h"

// The KDC through SSPI's Kerberos package. The logon session's ticket list
// is not read here: the explanation says so and relies on the KDC's answer.
namespace probe {

namespace {

std::string statusText(SECURITY_STATUS s) {
  switch (s) {
    case SEC_E_TARGET_UNKNOWN:
      return "the KDC does not know this principal (SEC_E_TARGET_UNKNOWN)";
    case SEC_E_TIME_SKEW:
      return "the clocks of this machine and the KDC are too far apart (SEC_E_TIME_SKEW)";
    case SEC_E_NO_CREDENTIALS:
      return "no Kerberos credentials for this logon (SEC_E_NO_CREDENTIALS)";
    case SEC_E_NO_AUTHENTICATING_AUTHORITY:
      return "no KDC could be reached (SEC_E_NO_AUTHENTICATING_AUTHORITY)";
    case SEC_E_WRONG_PRINCIPAL:
      return "the principal belongs to another account (SEC_E_WRONG_PRINCIPAL)";
    default:
      break;
  }
  char buf[48];
  std::snprintf(buf, sizeof buf, "SSPI status 0x%08lx", static_cast<unsigned long>(s));
  return buf;
}

}  // namespace

TicketFacts readTickets() {
  TicketFacts t;
  t.readable = false;
  return t;
}

KdcFacts askKdc(const std::string& spn) {
  KdcFacts f;
  f.asked = true;
  f.principal = spn;
  CredHandle cred;
  TimeStamp expiry;
  char package[] = "Kerberos";
  SECURITY_STATUS s = AcquireCredentialsHandleA(nullptr, package, SECPKG_CRED_OUTBOUND, nullptr, nullptr, nullptr,
                                                nullptr, &cred, &expiry);
  if (s != SEC_E_OK) {
    f.error = statusText(s);
    return f;
  }
  std::vector<char> target(spn.begin(), spn.end());
  target.push_back('\0');
  SecBuffer out{0, SECBUFFER_TOKEN, nullptr};
  SecBufferDesc outDesc{SECBUFFER_VERSION, 1, &out};
  CtxtHandle ctx;
  ULONG attrs = 0;
  s = InitializeSecurityContextA(&cred, nullptr, target.data(), ISC_REQ_ALLOCATE_MEMORY, 0, SECURITY_NATIVE_DREP,
                                 nullptr, 0, &ctx, &outDesc, &attrs, &expiry);
  if (out.pvBuffer != nullptr) FreeContextBuffer(out.pvBuffer);
  if (s == SEC_E_OK || s == SEC_I_CONTINUE_NEEDED) {
    DeleteSecurityContext(&ctx);
  } else {
    f.error = statusText(s);
  }
  FreeCredentialsHandle(&cred);
  return f;
}

}  // namespace probe
