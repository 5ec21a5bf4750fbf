#pragma once

// Evaluating expressions of a parsed file: values, the names and functions
// an expression may use, and conversion to plain C++ values. The value comes
// with its diagnostics beside it; a conversion that can fail says why.
//
//   hcl::Diagnosed<hcl::Value> v = hcl::evaluate(*attr->expr, *parsed.file->source);
//   if (v.diags.hasErrors()) std::cerr << v.diags.text() << "\n";
//   base::Result<std::string> text = hcl::toText(v.value);  // text.error().message() says why not

#include "hcl/diagnostic.h"
#include "hcl/eval/convert.h"
#include "hcl/eval/evaluate.h"
#include "hcl/eval/number.h"
#include "hcl/eval/value.h"
