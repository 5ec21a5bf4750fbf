#pragma once

#include <shared_mutex>

namespace settings {

// Guards the connections file for the whole package: reads share it, the
// write of the file holds it alone.
std::shared_mutex& mu();

}  // namespace settings
