#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.h"
#include "hcl/eval/value.h"

// Builds HCL native-syntax documents and renders them in one fixed layout:
// two-space indentation, `=` aligned within each run of attribute lines
// (a blank line, comment or block ends a run), quoted strings escaped for
// the native syntax, line feeds only. Values of several lines follow the
// layout of expression.h.
namespace hcl::write {

using StringList = std::vector<std::string>;
// What an attribute holds: the three shapes the exporter writes, or any
// value of the expression language.
using Value = std::variant<std::string, StringList, bool, hcl::Value>;

struct Block;

// An ordered list of attributes, nested blocks, blank lines and comments.
// Each attribute name occurs at most once.
class Body {
 public:
  Body();
  ~Body();
  Body(Body&&) noexcept;
  Body& operator=(Body&&) noexcept;
  Body(const Body&) = delete;
  Body& operator=(const Body&) = delete;

  // Appends a block and returns its (empty) body. The reference stays valid
  // as long as this body lives.
  Body& appendBlock(std::string_view type, std::vector<std::string> labels = {});

  // Sets an attribute. A name already in the body keeps its place and gets
  // the new value; a new name is appended.
  void setAttribute(std::string_view name, std::string_view text) { setValue(name, std::string(text)); }
  void setAttribute(std::string_view name, const char* text) { setValue(name, std::string(text)); }
  void setAttribute(std::string_view name, StringList list) { setValue(name, std::move(list)); }
  void setAttribute(std::string_view name, bool flag) { setValue(name, flag); }
  // Any value: numbers, null, tuples, objects... Refused, leaving the body
  // as it was, when checkWritable refuses it.
  [[nodiscard]] base::Status setAttribute(std::string_view name, const hcl::Value& value);

  void appendBlankLine();
  // Appends a comment: one "# " line per line of `text` ("\n", "\r\n" or
  // "\r" end a line), its text normalised as strings are (normalText).
  void appendComment(std::string_view text);

  bool empty() const { return items_.empty(); }

  // Appends the rendered body, each line indented by `depth` levels.
  void render(std::string& out, int depth) const;

 private:
  struct Attribute {
    std::string name;
    Value value;
  };
  struct BlankLine {};
  struct Comment {
    std::string line;
  };
  using Item = std::variant<BlankLine, Attribute, std::unique_ptr<Block>, Comment>;

  void setValue(std::string_view name, Value value);

  std::vector<Item> items_;
};

struct Block {
  std::string type;
  std::vector<std::string> labels;
  Body body;
};

// A value borrowed from the caller, for writing without building a Body.
using ValueRef = std::variant<std::string_view, const StringList*, bool>;

struct AttributeRef {
  std::string_view name;
  ValueRef value;
};

// Appends a block whose body is one run of attributes with distinct names
// (none: an empty block) exactly as a Body holding the same block renders it
// at `depth`, without building the Body: for files of many blocks.
void appendBlock(std::string& out, int depth, std::string_view type, std::span<const std::string_view> labels,
                 std::span<const AttributeRef> attributes);

// A whole file: the top-level body.
class Document {
 public:
  Body& body() { return body_; }
  const Body& body() const { return body_; }

  // The file's bytes. A document without items renders as no bytes at all.
  std::string render() const;

 private:
  Body body_;
};

}  // namespace hcl::write
