#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "c2/hcl_connections.h"

// The linter reads every file through its backslash rewrite, which keeps
// only the `\\` escape: a value holding a quote, a line break, a tab or any
// other escaped character would not come back as written. Before a file is
// written, these checks decode the rendered bytes exactly as the linter does
// and compare every label and value with what was meant.
namespace hclexport {

// `want` holds the rows' first three fields as written (normalised).
base::Status checkAGNames(const std::string& path, std::string_view rendered,
                          const std::vector<c2::AGName>& want);

// `want` holds one instance per server block with the label in `ID`; the
// file starts with an empty `defaults` block.
base::Status checkServers(const std::string& path, std::string_view rendered,
                          const std::vector<c2::Instance>& want);

}  // namespace hclexport
