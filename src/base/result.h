#pragma once

#include "base/error.h"
#include "hcl/result.h"

namespace base {
inline namespace tarnwick {

using hcl::Fail;
using hcl::Result;
using hcl::Status;

}  // namespace tarnwick
}  // namespace base
