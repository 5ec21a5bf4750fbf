#pragma once

#include <string>
#include <string_view>

namespace c2 {

// Doubles every lone backslash: an odd run of backslashes gains one, an even
// run stays as it is. Applied to every configuration file before decoding,
// so that "HOST\INST" and "HOST\\INST" both mean one backslash.
std::string FixSlashes(std::string_view in);

}  // namespace c2
