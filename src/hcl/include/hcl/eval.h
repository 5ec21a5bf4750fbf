#pragma once

// Evaluating expressions and templates: values, the variables and functions
// an expression may use, and conversion to plain C++ values. A value comes
// with its diagnostics beside it; a conversion that can fail says why.
//
// Values are null, bool, number, string, tuple (a list) and object (a map):
//   hcl::Value servers = hcl::Value::tuple({hcl::Value::string("db01"), hcl::Value::null()});
//
// A context holds variables and functions; a child scope sees its parent's
// names and may shadow them. Each parameter has a type that its argument is
// converted to before the call; a bad argument is reported at its range.
//   hcl::EvalContext global;
//   global.variables["env"] = hcl::Value::string("prod");
//   global.functions["repeat"] = hcl::Function{{{"text", hcl::Type::string()}, {"times", hcl::Type::number()}},
//                                              {}, repeatText, hcl::Type::string()};
//   hcl::EvalContext local = global.child();
//   local.variables["env"] = hcl::Value::string("test");  // shadows "prod" here only
//
//   hcl::Diagnosed<hcl::Value> v = hcl::evaluate(*attr->expr, *parsed.file->source, &local);
//   if (v.diags.hasErrors()) std::cerr << v.diags.text() << "\n";
//   hcl::Result<std::string> text = hcl::toText(v.value);  // text.error().message() says why not
//
// Without a context (nullptr) names and calls are refused.

#include <string>

#include "hcl/diagnostic.h"
#include "hcl/eval/context.h"
#include "hcl/eval/convert.h"
#include "hcl/eval/evaluate.h"
#include "hcl/eval/number.h"
#include "hcl/eval/value.h"

namespace hcl {

// Reads `text` as a template on its own (see parseTemplate in hcl/parse.h)
// and, when it reads without errors, evaluates it with `ctx` (may be null):
// a string, or the value of a lone "${...}" as it is, with the diagnostics of
// reading and of evaluating it; when it does not read, the value is unknown.
//   hcl::Diagnosed<hcl::Value> r = hcl::evaluateTemplate("Hello, ${env}!", "greeting", &local);
Diagnosed<Value> evaluateTemplate(std::string text, std::string filename, const EvalContext* ctx);

}  // namespace hcl
