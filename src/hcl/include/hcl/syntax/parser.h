#pragma once

#include <functional>
#include <memory>
#include <string>

#include "hcl/diagnostic.h"
#include "hcl/syntax/ast.h"

namespace hcl::syntax {

// A parse result: the tree is always there (partial when the input has
// mistakes); the diagnostics say what was wrong.
struct Parsed {
  std::unique_ptr<File> file;
  Diagnostics diags;
};

// A whole configuration file: a body of attributes and blocks.
Parsed parseConfig(std::string bytes, std::string filename);

// What the file's body keeps of a top-level block a sink has taken.
enum class Kept {
  Header,   // its type, labels and spans, for a schema check of the body
  Nothing,  // the sink has dealt with it in full
};

// Called with each top-level block as soon as it is parsed. After the call
// the block's body is dropped, so a large file never holds more than one
// block's tree at a time; the sink says whether the file's body keeps the
// block's header. A file of very many small blocks is held in far less
// memory when it keeps nothing of the blocks it does not need again.
using BlockSink = std::function<Kept(const Block& block, const Source& src)>;

// A whole configuration file, handing each top-level block to `sink`.
Parsed parseConfig(std::string bytes, std::string filename, const BlockSink& sink);

// One expression filling the whole input (sets file->expr).
Parsed parseExpression(std::string bytes, std::string filename);

// A template on its own: the whole input is template text, read as between a
// heredoc's opening and closing lines (literal text, "${...}" interpolations,
// "%{if}"/"%{for}" directives; no quotes, no escapes). Sets file->expr.
Parsed parseTemplate(std::string bytes, std::string filename);

}  // namespace hcl::syntax
