#pragma once

#include <string>

#include "lsp/text.h"
#include "lsp/workspace.h"

namespace lsp {

// The outline of one configuration file: its server blocks (named by their
// label) and availability-group blocks (named by their `name` value), as
// DocumentSymbol objects in file order. A file that does not parse in full
// gives the blocks that did.
Json documentSymbols(const std::string& text, Encoding e);

}  // namespace lsp
