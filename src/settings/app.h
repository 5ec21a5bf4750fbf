#pragma once

#include <shared_mutex>
#include <string>

#include "base/result.h"

namespace settings {

// The folder of the running executable, looked up once; a failed look-up
// is reported again on every later call. Callers wrap a failure with
// "executableFolder".
const base::Result<std::string>& ExecutableFolder();

// Guards the connections file for the whole package: reads share it, the
// write of the file holds it alone.
std::shared_mutex& mu();

}  // namespace settings
