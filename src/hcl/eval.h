#pragma once

// Evaluating expressions of a parsed file: values, the names and functions
// an expression may use, and conversion to plain C++ values.
//
//   hcl::Diagnostics diags;
//   hcl::Value v = hcl::evaluate(*attr->expr, *parsed.file->source, nullptr, diags);
//   std::string reason;
//   std::optional<std::string> text = hcl::toText(v, reason);

#include "hcl/diagnostic.h"
#include "hcl/eval/convert.h"
#include "hcl/eval/evaluate.h"
#include "hcl/eval/number.h"
#include "hcl/eval/value.h"
