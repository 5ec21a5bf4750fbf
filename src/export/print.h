#pragma once

#include <functional>
#include <string_view>

#include "fileio/reader.h"

namespace hclexport {

// Where the export's progress messages go: one message per call, without a
// line end. The program hands in the plain date-time log on standard error;
// tests collect the messages.
using Print = std::function<void(std::string_view message)>;

using fileio::Record;

}  // namespace hclexport
