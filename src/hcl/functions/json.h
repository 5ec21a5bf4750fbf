#pragma once

#include <string_view>

#include "hcl/eval/value.h"
#include "hcl/result.h"

namespace hcl::functions::detail {

// The value of one JSON text: objects, arrays as tuples, exact numbers.
hcl::Result<Value> jsonValue(std::string_view text);

}  // namespace hcl::functions::detail
