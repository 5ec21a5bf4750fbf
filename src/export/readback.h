#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "c2/hcl_connections.h"
#include "platform/fs.h"

// The linter reads every file through its backslash rewrite, which keeps
// only the `\\` escape: a value holding a quote, a line break, a tab or any
// other escaped character would not come back as written. Before a file is
// written, these checks decode the rendered bytes exactly as the linter does
// and compare every label and value with what was meant.
namespace hclexport {

// The linter reads no file larger than `maxBytes` (its limit,
// platform::kMaxReadBytes): a text of `size` bytes beyond that is refused,
// naming the file, its size and the limit.
base::Status fitsTheLinter(const std::string& path, uint64_t size, uint64_t maxBytes = platform::kMaxReadBytes);

// `want` holds the rows' first three fields as written (normalised).
// `rendered` may be a part of the file, whose first block is row
// `firstRow` (from 0) of the whole. Every check starts with fitsTheLinter.
base::Status checkAGNames(const std::string& path, std::string_view rendered, const std::vector<c2::AGName>& want,
                          size_t firstRow = 0);

// `want` holds one instance per server block with the label in `ID`; the
// file starts with an empty `defaults` block.
base::Status checkServers(const std::string& path, std::string_view rendered, const std::vector<c2::Instance>& want);

}  // namespace hclexport
