#pragma once

#include <string>

#include "hcl/syntax/ast.h"

// Every node of a syntax tree with every field and span, one node a line,
// children indented: two trees that print the same are the same tree.
namespace hcl::test {

std::string structure(const syntax::Body& body);

}  // namespace hcl::test
