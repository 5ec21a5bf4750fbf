#pragma once

#include <string_view>

#include "base/result.h"
#include "hcl/eval/value.h"

namespace hcl::functions::detail {

// The value of one JSON text: objects, arrays as tuples, exact numbers.
base::Result<Value> jsonValue(std::string_view text);

}  // namespace hcl::functions::detail
