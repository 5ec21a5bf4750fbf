#pragma once

// Decodes a file by both routes of hcl/decode (reading plain literals from
// the tree, and evaluating everything with the full schema check) and
// compares the results as text: values, left-overs and every diagnostic
// with its range. For the decode tests and the differential fuzz target.

#include <cstddef>
#include <string>

namespace hcl::test {

struct Comparison {
  std::string mismatch;  // empty when the routes agree; else both texts of the first difference
  size_t compared = 0;   // decodings compared
  size_t plain = 0;      // of those, how many the shortcut answered alone
};

// Every body of the file (the top level and each block's, at any depth) is
// decoded against schemas made from the names it holds (all of them, some
// required and some missing, none, and nested ones), exhaustively and
// partially; every attribute as text, bool, number and list of texts, with
// null allowed and refused, without and with variables.
Comparison compare(const std::string& bytes, const std::string& filename);

}  // namespace hcl::test
