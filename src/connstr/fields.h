#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The pieces a server name is read from: its fields and their integers.
// Shared by the splitting of a name and the check made before connecting,
// so the two read a name alike.
namespace connstr {

// An optional sign and one or more decimal digits, nothing else.
struct Integer {
  bool valid = false;    // the text has the integer's form
  bool inRange = false;  // and its value fits 64 bits
  int64_t value = 0;     // clamped to the 64-bit range when it does not fit
};

Integer readInteger(std::string_view s);

// The fields between the separators (hostSplitter); a run of separators is
// one cut, and separators at either end make no field.
std::vector<std::string> splitFields(std::string_view s);

}  // namespace connstr
