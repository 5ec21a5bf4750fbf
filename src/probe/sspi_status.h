#pragma once

#include <cstdint>
#include <string>

namespace probe {

// Security status codes of the Windows security packages that say why no
// Kerberos ticket could be had (values as the Windows headers define them).
inline constexpr uint32_t kSecTargetUnknown = 0x80090303;
inline constexpr uint32_t kSecNoCredentials = 0x8009030E;
inline constexpr uint32_t kSecNoAuthority = 0x80090311;
inline constexpr uint32_t kSecWrongPrincipal = 0x80090322;
inline constexpr uint32_t kSecTimeSkew = 0x80090324;

// A status in words, with its code, for the KDC line of an explanation.
std::string sspiStatusText(uint32_t status);

}  // namespace probe
