#pragma once

#include <optional>

#include "hcl/eval/value.h"

namespace hcl {

// The type that values of both types can be converted to, if any (the type
// of a conditional's result, of a list made by tolist).
std::optional<Type> unify(const Type& a, const Type& b);

}  // namespace hcl
