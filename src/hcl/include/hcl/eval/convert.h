#pragma once

#include <string>
#include <vector>

#include "hcl/eval/value.h"
#include "hcl/result.h"

namespace hcl {

// Conversions for callers that want plain C++ values. Each returns the
// converted value, or an error whose message says why the value does not
// fit ("string required", "element 1: string required", ...). Null gives
// "null value is not allowed" (whether null may stand for "absent" is the
// caller's decision) and an unknown value "value must be known".
[[nodiscard]] hcl::Result<std::string> toText(const Value& v);
[[nodiscard]] hcl::Result<bool> toBool(const Value& v);
[[nodiscard]] hcl::Result<Number> toNumber(const Value& v);
// A tuple whose every element converts to text.
[[nodiscard]] hcl::Result<std::vector<std::string>> toTexts(const Value& v);

// Converts `v` to `type` by the language's rules: numbers and bools become
// text, the texts "true", "1", "false", "0" become bools, numeric text
// becomes a number, tuples and objects convert element by element. Null
// stays null; an unknown value becomes an unknown value of `type` when its
// own type could convert. An error saying why when the value does not fit.
[[nodiscard]] hcl::Result<Value> convert(const Value& v, const Type& type);

}  // namespace hcl
