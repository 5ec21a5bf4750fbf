#pragma once

#include <concepts>
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "hcl/eval/value.h"
#include "hcl/result.h"

// Builds HCL native-syntax documents and renders them in one fixed layout:
// two-space indentation, `=` aligned within each run of attribute lines
// (a blank line, comment or block ends a run), quoted strings escaped for
// the native syntax, line feeds only. Values of several lines follow the
// layout of expression.h.
namespace hcl::write {

using StringList = std::vector<std::string>;
// What an attribute holds: the three shapes the exporter writes, or any
// value of the expression language.
using AttributeValue = std::variant<std::string, StringList, bool, hcl::Value>;

struct Block;

// Whether `text` is an identifier of ASCII alone: a letter or "_", then
// letters, digits, "_" and "-".
constexpr bool plainIdentifier(std::string_view text) {
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  if (text.empty() || !letter(text[0])) return false;
  for (char c : text)
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '-') return false;
  return true;
}

// A block type written as a string literal, checked when the program is
// compiled: a literal that is no plainIdentifier does not compile. A type
// known only when the program runs goes to Body::tryAppendBlock, which says
// why it refuses one.
class BlockType {
 public:
  template <size_t N>
  consteval BlockType(const char (&literal)[N]) : text_(literal, N - 1) {  // implicit: literals convert
    if (!plainIdentifier(text_)) blockTypeIsNoIdentifier();
  }
  std::string_view text() const { return text_; }

 private:
  static void blockTypeIsNoIdentifier() {}  // not constexpr: calling it stops the compile
  std::string_view text_;
};

// Whether `name` reads back as one identifier: an attribute name or a block
// type the reader takes (Unicode letters allowed).
bool isIdentifier(std::string_view name);

// Text arguments: anything that is a std::string_view without a conversion
// the caller might not mean (a null pointer is none).
template <typename T>
concept TextLike = std::convertible_to<const T&, std::string_view> && !std::same_as<T, std::nullptr_t>;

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
  Body& appendBlock(BlockType type, std::vector<std::string> labels = {});
  // The same for a type known when the program runs: the new block's body,
  // or, leaving this body as it was, the reason `type` is refused.
  [[nodiscard]] hcl::Result<Body*> tryAppendBlock(std::string_view type, std::vector<std::string> labels = {});

  // Sets an attribute. A name already in the body keeps its place and gets
  // the new value; a new name is appended. Refused, leaving the body as it
  // was, when `name` is no identifier (isIdentifier) or the value cannot be
  // written. Each value is written as what it is: text quoted, a list of
  // texts, a bool as true or false, any integer or floating-point number as
  // that number (a double as its shortest text that reads back the same; a
  // NaN or an infinity is refused). A call that would convert its value
  // (a char, a pointer other than to text, a long double) does not compile.
  template <TextLike T>
  [[nodiscard]] hcl::Status setAttribute(std::string_view name, const T& text) {
    return setValue(name, std::string(std::string_view(text)));
  }
  [[nodiscard]] hcl::Status setAttribute(std::string_view name, StringList list) {
    return setValue(name, std::move(list));
  }
  template <std::same_as<bool> B>
  [[nodiscard]] hcl::Status setAttribute(std::string_view name, B flag) {
    return setValue(name, flag);
  }
  template <Arithmetic N>
  [[nodiscard]] hcl::Status setAttribute(std::string_view name, N number) {
    if constexpr (std::floating_point<N>) {
      return setNumber(name, number);
    } else {
      return setAttribute(name, hcl::Value::number(number));
    }
  }
  // Any value: numbers, null, tuples, objects... Refused when checkWritable
  // refuses it.
  [[nodiscard]] hcl::Status setAttribute(std::string_view name, const hcl::Value& value);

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
    AttributeValue value;
  };
  struct BlankLine {};
  struct Comment {
    std::string line;
  };
  using Item = std::variant<BlankLine, Attribute, std::unique_ptr<Block>, Comment>;

  [[nodiscard]] hcl::Status setValue(std::string_view name, AttributeValue value);
  [[nodiscard]] hcl::Status setNumber(std::string_view name, double number);

  std::vector<Item> items_;
};

struct Block {
  std::string type;
  std::vector<std::string> labels;
  Body body;
};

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
