#pragma once

// Functions for expressions to call: the standard library a caller opts
// into, and functions made from C++ callables.
//
//   hcl::EvalContext ctx;
//   ctx.functions = hcl::functions::standard();  // upper, join, lookup, jsonencode, ...
//   ctx.functions["shout"] = hcl::makeFunction([](std::string s) { return s + "!"; }, {"text"});

#include "hcl/eval/context.h"
#include "hcl/functions/library.h"
#include "hcl/functions/make_function.h"
