#pragma once

#include <string>

#include "hcl/syntax/ast.h"

namespace hcl::syntax {

// A compact, unambiguous text of a tree, for tests and debugging:
// operations are bracketed, literals quoted, traversal steps spelled out.
std::string dump(const Expr& e);
std::string dump(const Body& body);
std::string dump(const Block& block);  // as the block reads inside dump(body)

}  // namespace hcl::syntax
