/*
 * Checks each status that has a sentence, and two without one that must come out as eight
 * hexadecimal digits.
 */
#include "probe/sspi_status.h"

#include <gtest/gtest.h>

namespace probe {
namespace {

TEST(SSPIStatus, KnownCodesInWordsOthersByNumber) {
  struct Case {
    // Written as numbers rather than through the header's constants, so a changed constant fails
    // here.
    uint32_t status;
    const char* want;
  } cases[] = {
      {0x80090303, "the KDC does not know this principal (SEC_E_TARGET_UNKNOWN)"},
      {0x80090324, "the clocks of this machine and the KDC are too far apart (SEC_E_TIME_SKEW)"},
      {0x8009030E, "no Kerberos credentials for this logon (SEC_E_NO_CREDENTIALS)"},
      {0x80090311, "no KDC could be reached (SEC_E_NO_AUTHENTICATING_AUTHORITY)"},
      {0x80090322, "the principal belongs to another account (SEC_E_WRONG_PRINCIPAL)"},
      {0x80090308, "security status 0x80090308"},
      {0, "security status 0x00000000"},
  };
  // On a mismatch the status is printed in decimal.
  for (const Case& c : cases) EXPECT_EQ(sspiStatusText(c.status), c.want) << c.status;
}

}  // namespace
}  // namespace probe
