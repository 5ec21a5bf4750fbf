#pragma once

#include "base/error.h"
#include "hcl/result.h"

namespace base {

using hcl::Fail;
using hcl::Result;
using hcl::Status;

}  // namespace base
