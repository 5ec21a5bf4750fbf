#pragma once

#include <string_view>

#include "base/result.h"

namespace connstr {

// Whether a server name leads where it reads, checked before any
// connection: its computer part (the text before the first separator) is a
// host name or an IPv4 address in dotted form, an instance is not a
// number, a port where one stands is a number from 1 to 65535, and there
// are at most three parts. The splitting itself (parseFQDN) takes every
// name; this check refuses the names it would send somewhere else, such as
// ",1433" (host "1433") or "::1" (host "1"). The error quotes the name and
// says what is wrong with it.
base::Status CheckServerName(std::string_view fqdn);

}  // namespace connstr
