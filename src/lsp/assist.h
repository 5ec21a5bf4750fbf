#pragma once

#include <cstddef>
#include <string>

#include "lsp/text.h"
#include "lsp/workspace.h"

namespace lsp {

// Completion items at byte offset `offset` of a document's text: the block
// types at the top level (a server block as a snippet), inside a block the
// attributes it admits that are not set yet, each with its documentation.
Json completion(const std::string& text, size_t offset);

// Hover on an attribute name at `offset`: its type and documentation, or
// null elsewhere.
Json hover(const std::string& text, size_t offset, Encoding e);

}  // namespace lsp
