#pragma once

#include <string>

namespace probe {

// The name that the alias file named by HOSTALIASES gives for `host`, or
// empty. As with the system's resolver, only names without a dot are looked
// up; each line of the file reads "alias name", blanks between.
std::string hostAlias(const std::string& host);

}  // namespace probe
