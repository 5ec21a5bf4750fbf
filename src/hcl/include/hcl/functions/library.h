#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "hcl/eval/context.h"

// A library of common functions that a configuration may call, each opted
// into by the caller: all of them, a group, or one by name.
//   hcl::EvalContext ctx;
//   ctx.functions = hcl::functions::standard();
//   ctx.functions.merge(hcl::functions::strings());  // or a group only
namespace hcl::functions {

using Set = std::map<std::string, Function>;

// upper, lower, trim, trimspace, replace, split, join, format, substr, strlen.
Set strings();
// length, concat, contains, keys, values, lookup, merge, distinct, flatten,
// range, element, index, sort.
Set collections();
// min, max, abs, ceil, floor, parseint.
Set numbers();
// tostring, tonumber, tobool, tolist, tomap.
Set conversions();
// jsonencode, jsondecode, base64encode, base64decode.
Set encodings();

// Every group above.
Set standard();

// The standard function named `name`, if there is one.
std::optional<Function> named(std::string_view name);

}  // namespace hcl::functions
