#pragma once

// The LSA and SSPI calls that the Kerberos explanation makes on Windows, as
// one table, so that tests can hand it calls of their own. Only *_windows.cc
// files include this header.
#define SECURITY_WIN32
#include <windows.h>
#include <security.h>
#include <sspi.h>
#include <ntsecapi.h>

#include <functional>
#include <string>

#include "probe/explain.h"

namespace probe {

struct SecurityCalls {
  std::function<NTSTATUS(PHANDLE)> connectLsa;
  std::function<NTSTATUS(HANDLE, PLSA_STRING, PULONG)> lookUpPackage;
  std::function<NTSTATUS(HANDLE, ULONG, PVOID, ULONG, PVOID*, PULONG, PNTSTATUS)> callPackage;
  std::function<NTSTATUS(PVOID)> freeLsaBuffer;
  std::function<NTSTATUS(HANDLE)> disconnectLsa;
  std::function<SECURITY_STATUS(LPSTR, LPSTR, ULONG, PVOID, PVOID, SEC_GET_KEY_FN, PVOID, PCredHandle, PTimeStamp)>
      acquireCredentials;
  std::function<SECURITY_STATUS(PCredHandle, PCtxtHandle, SEC_CHAR*, ULONG, ULONG, ULONG, PSecBufferDesc, ULONG,
                                PCtxtHandle, PSecBufferDesc, PULONG, PTimeStamp)>
      initializeContext;
  std::function<SECURITY_STATUS(PVOID)> freeContextBuffer;
  std::function<SECURITY_STATUS(PCtxtHandle)> deleteContext;
  std::function<SECURITY_STATUS(PCredHandle)> freeCredentials;
};

// The system's own calls (LsaConnectUntrusted, AcquireCredentialsHandleA...).
const SecurityCalls& systemSecurityCalls();

// readTickets() and askKdc() over `calls`.
TicketFacts readTickets(const SecurityCalls& calls);
KdcFacts askKdc(const std::string& spn, const SecurityCalls& calls);

}  // namespace probe
