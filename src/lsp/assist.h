#pragma once

#include <cstddef>
#include <string>

#include "c2/connection.h"
#include "lsp/text.h"
#include "lsp/workspace.h"

namespace lsp {

// Completion items at byte offset `offset` of a document's text: the block
// types at the top level (a server block as a snippet), inside a block the
// attributes it admits that are not set yet, each with its documentation;
// after `credential =` or `tags =` the values the entries of `known` use.
Json completion(const std::string& text, size_t offset, const c2::ConnectionMap& known);

// Hover at `offset`: on an attribute name its type and documentation; on a
// server block's label the entry `known` holds for it, as resolved with the
// defaults of the file `fileName`. Null elsewhere.
Json hover(const std::string& text, size_t offset, Encoding e, const c2::ConnectionMap& known,
           const std::string& fileName);

}  // namespace lsp
