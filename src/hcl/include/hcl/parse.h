#pragma once

// Reading HCL native syntax: a whole file into a syntax tree (or block by
// block through a sink), one expression, or a template on its own. A parse
// always gives a tree, partial when the input has mistakes, and its
// diagnostics beside it. Each expression node has a kind() and the payload
// of that kind.
//
//   hcl::Parsed p = hcl::parseConfig(bytes, "servers.hcl");
//   if (p.diags.hasErrors()) std::cerr << p.diags.text() << "\n";
//   for (const hcl::syntax::Block* b : p.file->body.blocks) ...
//   if (e.is<hcl::syntax::CallExpr>()) std::cout << e.as<hcl::syntax::CallExpr>().name;

#include "hcl/diagnostic.h"
#include "hcl/pos.h"
#include "hcl/syntax/ast.h"
#include "hcl/syntax/dump.h"
#include "hcl/syntax/parser.h"

namespace hcl {

using syntax::BlockSink;
using syntax::dump;
using syntax::File;
using syntax::Kept;
using syntax::parseConfig;
using syntax::Parsed;
using syntax::parseExpression;
using syntax::parseTemplate;

}  // namespace hcl
