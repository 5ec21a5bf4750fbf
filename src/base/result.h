#pragma once

#include "base/error.h"
#include "hcl/result.h"

namespace base::inline tarnwick {

using hcl::Fail;
using hcl::Result;
using hcl::Status;

}  // namespace base::inline tarnwick
