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

// The "start range" of an expression, the part a value diagnostic points at:
// a quoted string's text, a call's name through "(", a collection's opening
// bracket, an operation's left operand, and so on.
Span startSpan(const Expr& e);

// Nesting deeper than this (blocks, brackets, parentheses, templates, unary
// operators) is refused with a diagnostic, so that hostile input cannot
// exhaust the stack.
inline constexpr int kMaxNesting = 1000;

// The syntax tree that a parse holds at one time (its nodes, and what the
// parser keeps aside while it reads a template or a list) may take at most
// kTreeBytesBase plus kTreeBytesPerByte times the file's size; a file that
// needs more is refused with one diagnostic and the rest is not read. A
// streamed parse drops each top-level block's tree once it is handed over.
inline constexpr size_t kTreeBytesBase = size_t{12} << 20;
inline constexpr size_t kTreeBytesPerByte = 7;

// At most this many diagnostics are kept from one parse (scanner and parser
// each); the rest only cost time to build and memory to hold.
inline constexpr size_t kMaxDiagnostics = 1000;

}  // namespace hcl::syntax
