/*
 * Maps the security status codes that have a known meaning here to a sentence, and falls back to
 * the number for the rest.
 */
#include "probe/sspi_status.h"

#include <cstdio>

namespace probe {

std::string sspiStatusText(uint32_t status) {
  // Stays null for a code without a sentence, which selects the numeric form below.
  const char* what = nullptr;
  switch (status) {
    case kSecTargetUnknown: what = "the KDC does not know this principal (SEC_E_TARGET_UNKNOWN)"; break;
    case kSecTimeSkew: what = "the clocks of this machine and the KDC are too far apart (SEC_E_TIME_SKEW)"; break;
    case kSecNoCredentials: what = "no Kerberos credentials for this logon (SEC_E_NO_CREDENTIALS)"; break;
    case kSecNoAuthority: what = "no KDC could be reached (SEC_E_NO_AUTHENTICATING_AUTHORITY)"; break;
    case kSecWrongPrincipal: what = "the principal belongs to another account (SEC_E_WRONG_PRINCIPAL)"; break;
    default: break;
  }
  if (what != nullptr) return what;
  char buf[40];
  // Padded to eight digits, so 0 gives "0x00000000"; 26 characters and the terminator fit the
  // buffer.
  std::snprintf(buf, sizeof buf, "security status 0x%08X", static_cast<unsigned>(status));
  return buf;
}

}  // namespace probe
