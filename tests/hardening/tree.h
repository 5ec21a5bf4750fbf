#pragma once

#include <map>
#include <string>

// Every regular file below a folder with its bytes, keyed by the path
// relative to that folder ("servers/ag_names.hcl"). Tests compare whole
// trees, so a changed byte or a stray temporary file shows at once.
namespace hardening {

using Tree = std::map<std::string, std::string>;

Tree readTree(const std::string& root);

// Writes every file of `tree` below `root`, creating folders.
void writeTree(const std::string& root, const Tree& tree);

// The bytes of a file in the source tree (a fixture).
std::string sourceFile(const std::string& rel);

}  // namespace hardening
