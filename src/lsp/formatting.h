#pragma once

#include <optional>
#include <string>

#include "lsp/text.h"
#include "lsp/workspace.h"

namespace lsp {

// The text edits that give a document's text the canonical layout: none
// when it has it already, else one edit of the part between what stays the
// same at both ends. Nothing when the text has syntax errors.
std::optional<Json> formattingEdits(const std::string& text, Encoding e);

}  // namespace lsp
