#pragma once

#include <string>
#include <string_view>
#include <system_error>

#include "hcl/error.h"

// The error type is the HCL library's, which hands it out; the product
// names it here with the system's errors.
namespace base {
inline namespace tarnwick {

using hcl::Error;

// "open /x/a.hcl: permission denied": the operation (also kept as
// operation()), the path and the reason.
Error systemError(std::string_view op, std::string_view path, std::error_code code);

// The reason text of a system error code, as a user reads it (lower case,
// no trailing period).
std::string reasonText(std::error_code code);

}  // namespace tarnwick
}  // namespace base
