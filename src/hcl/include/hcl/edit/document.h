#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "hcl/diagnostic.h"
#include "hcl/eval/value.h"
#include "hcl/result.h"

// Editing an existing file: the file's bytes are opened as a document, a
// few changes are made (an attribute set or removed, a block appended), and
// the rendered text keeps every byte outside what was changed, comments and
// layout included.
namespace hcl::edit {

// One step of a path to a block: its type and all its labels.
struct BlockStep {
  std::string type;
  std::vector<std::string> labels;
};
// The path from the file's top level to a block; empty for the top level.
using BlockPath = std::vector<BlockStep>;

class Document {
 public:
  Document(Document&&) noexcept;
  Document& operator=(Document&&) noexcept;
  ~Document();

  // Opens a file's bytes; a file with syntax errors is refused with its
  // diagnostics.
  static Diagnosed<std::unique_ptr<Document>> open(std::string bytes, std::string filename);

  // Whether the path leads to a body (each step: the first block of that
  // type and labels).
  bool has(const BlockPath& path) const;

  // Sets attribute `name` of the body at `path` to an expression written as
  // `expression` (or to a value, written as the document writer writes
  // it). An existing attribute keeps its place, name and comments, and only
  // its expression changes; a new one goes on a line of its own after the
  // body's last attribute (or first in the body). Refused, leaving the
  // document as it was, when the path leads nowhere, the expression does not
  // read as one, or a new line cannot be put in a body written on one line.
  [[nodiscard]] hcl::Status setExpression(const BlockPath& path, std::string_view name, std::string_view expression);
  [[nodiscard]] hcl::Status setAttribute(const BlockPath& path, std::string_view name, const hcl::Value& value);

  // Removes the attribute with its line (and the comment ending that line).
  [[nodiscard]] hcl::Status removeAttribute(const BlockPath& path, std::string_view name);

  // Appends an empty block at the end of the body at `path`.
  [[nodiscard]] hcl::Status appendBlock(const BlockPath& path, const BlockStep& block);

  // The document's bytes.
  const std::string& render() const;

 private:
  struct State;
  explicit Document(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace hcl::edit
