#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "hcl/eval/value.h"
#include "hcl/result.h"

// Values of the expression language written as native-syntax expressions
// that the reader evaluates back to the same value.
namespace hcl::write {

// Whether `v` can be written: wholly known, and no object holds two keys
// that become the same text once normalised (normalText). The error names
// the first part that cannot.
[[nodiscard]] hcl::Status checkWritable(const hcl::Value& v);

// Appends `v` (which must pass checkWritable) as an expression. Scalars,
// empty collections and tuples of such values stay on one line; a non-empty
// object puts one aligned `key = value` line per attribute between its
// braces, and a tuple holding one puts each element on its own line. Lines
// after the first are indented by `indent` columns plus two per level.
void appendExpression(std::string& out, const hcl::Value& v, size_t indent);

// `v` as one expression at indent 0, or the reason it cannot be written.
hcl::Result<std::string> expressionText(const hcl::Value& v);

// An object key or attribute name as written: bare when it is a plain ASCII
// identifier that is not a keyword, else quoted.
std::string keyText(std::string_view key);

// Columns a name takes on its line: grapheme clusters.
size_t columns(std::string_view text);

}  // namespace hcl::write
