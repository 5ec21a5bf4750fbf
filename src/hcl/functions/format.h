#pragma once

#include <string>
#include <vector>

#include "hcl/eval/value.h"
#include "hcl/result.h"

namespace hcl::functions::detail {

// format(pattern, args...): the verbs %v %#v %s %q %t %d %b %o %x %X %e %f %g
// and %%, with the flags - + space 0 and a width and precision.
hcl::Result<Value> format(const std::vector<Value>& args);

// The JSON text of a wholly known value; objects with sorted keys.
std::string jsonText(const Value& v);

}  // namespace hcl::functions::detail
