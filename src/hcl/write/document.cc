/*
 * Builds a configuration file in memory and writes it as text. A Body keeps its attributes,
 * blocks, comments and blank lines as one list in the order they were added, and the setters check
 * names and values before they touch that list, so a refused call changes nothing. Body::render
 * walks the list, aligns each run of neighbouring attributes and calls itself for nested blocks.
 * The free appendBlock writes a block directly from borrowed values, through the same helpers as
 * render, so that both give the same text.
 */
#include "hcl/write/document.h"
#include "hcl/write/block_text.h"

#include <algorithm>

#include "base/quote.h"
#include "base/unicode.h"
#include "hcl/syntax/scanner.h"
#include "hcl/write/expression.h"
#include "hcl/write/quote.h"

namespace hcl::write {

namespace {

constexpr size_t kIndent = 2;

// Attribute names are identifiers, nearly always ASCII: one column a byte.
size_t width(std::string_view name) {
  // One byte outside ASCII switches the whole name to counting graphemes. "e\xCC\x81-x_1" has 7
  // bytes but takes 5 columns, because the mark shares a column with its letter.
  for (char c : name) {
    if (static_cast<unsigned char>(c) >= 0x80) return base::graphemeCount(name);
  }
  return name.size();
}

void appendList(std::string& out, const StringList& list) {
  out.push_back('[');
  for (size_t i = 0; i < list.size(); ++i) {
    if (i > 0) out += ", ";
    appendQuoted(out, list[i]);
  }
  out.push_back(']');
}

void appendFlag(std::string& out, bool flag) { out += flag ? "true" : "false"; }

// indent matters only to expressions. The last branch expects an hcl::Value, so a new alternative
// in the variant needs a branch before it, or std::get throws.
void appendValue(std::string& out, const AttributeValue& value, size_t indent) {
  if (const auto* text = std::get_if<std::string>(&value)) {
    appendQuoted(out, *text);
  } else if (const auto* list = std::get_if<StringList>(&value)) {
    appendList(out, *list);
  } else if (const auto* flag = std::get_if<bool>(&value)) {
    appendFlag(out, *flag);
  } else {
    appendExpression(out, std::get<hcl::Value>(value), indent);
  }
}

// The unused indent gives both overloads the same shape, so appendAttribute can call either. A
// list is borrowed by pointer, which must not be null.
void appendValue(std::string& out, const ValueRef& value, size_t /*indent*/) {
  if (const auto* text = std::get_if<std::string_view>(&value)) {
    appendQuoted(out, *text);
  } else if (const auto* list = std::get_if<const StringList*>(&value)) {
    appendList(out, **list);
  } else {
    appendFlag(out, std::get<bool>(value));
  }
}

// One attribute line, its `=` in the column after `runWidth`.
template <typename V>
void appendAttribute(std::string& out, size_t indent, size_t runWidth, std::string_view name, const V& value) {
  out.append(indent, ' ');
  out += name;
  // runWidth includes the indent and must be at least indent plus this name's width, or the
  // unsigned subtraction wraps. At indent 2 with "port" beside "host_name", runWidth is 11: "port"
  // gets 11 - 2 - 4 + 1 = 6 blanks and "host_name" gets 1.
  out.append(runWidth - indent - width(name) + 1, ' ');
  out += "= ";
  appendValue(out, value, indent);
  out.push_back('\n');
}

// A template because Body keeps its labels as strings and the free appendBlock borrows them as
// views.
template <typename Labels>
void appendBlockStart(std::string& out, size_t indent, std::string_view type, const Labels& labels) {
  out.append(indent, ' ');
  out += type;
  for (const auto& label : labels) {
    out.push_back(' ');
    appendQuoted(out, label);
  }
  out += " {\n";
}

void appendBlockEnd(std::string& out, size_t indent) {
  out.append(indent, ' ');
  out += "}\n";
}

}  // namespace

// A Block holds a Body by value, so Block cannot be complete inside the definition of Body.
// Destroying the unique_ptr items needs the complete type, which is at hand here.
Body::Body() = default;
Body::~Body() = default;
Body::Body(Body&&) noexcept = default;
Body& Body::operator=(Body&&) noexcept = default;

bool isIdentifier(std::string_view name) {
  for (size_t i = 0; i < name.size();) {
    size_t n = 1;
    // ASCII bytes skip the decoder. For the rest, decodeRune sets n to the length of the sequence,
    // and a negative result marks invalid UTF-8.
    const int32_t cp = static_cast<unsigned char>(name[i]) < 0x80 ? name[i] : base::decodeRune(name.substr(i), &n);
    // The first code point has the stricter rule: "1st" fails at offset 0, while a digit further
    // on is accepted.
    if (cp < 0 || !(i == 0 ? syntax::isIdentStart(cp) : syntax::isIdentContinue(cp))) return false;
    i += n;
  }
  return !name.empty();
}

namespace {

hcl::Status refusedName(std::string_view what, std::string_view name) {
  return hcl::Fail(hcl::Error(std::string(what) + " " + base::quote(name) + " is not an identifier"));
}

}  // namespace

// Needs no check at run time, as the BlockType stands for a checked name. The returned reference
// points into the heap-allocated block, so it stays valid when items_ grows and moves its
// elements.
Body& Body::appendBlock(BlockType type, std::vector<std::string> labels) {
  auto block = std::make_unique<Block>();
  block->type = std::string(type.text());
  block->labels = std::move(labels);
  Body& body = block->body;
  items_.emplace_back(std::move(block));
  return body;
}

hcl::Result<Body*> Body::tryAppendBlock(std::string_view type, std::vector<std::string> labels) {
  if (!isIdentifier(type)) return hcl::Fail(refusedName("block type", type).error());
  auto block = std::make_unique<Block>();
  block->type = std::string(type);
  block->labels = std::move(labels);
  // Taken before the block is moved into items_, since the local pointer is null afterwards.
  Body* body = &block->body;
  items_.emplace_back(std::move(block));
  return body;
}

hcl::Status Body::setValue(std::string_view name, AttributeValue value) {
  if (!isIdentifier(name)) return refusedName("attribute name", name);
  // The whole body is searched, across blank lines and blocks, so a name occurs once at most. A
  // value set again replaces the old one in place and keeps its position; a new name goes to the
  // end.
  for (auto& item : items_) {
    if (auto* attr = std::get_if<Attribute>(&item); attr != nullptr && attr->name == name) {
      attr->value = std::move(value);
      return hcl::Status::Ok();
    }
  }
  items_.emplace_back(Attribute{std::string(name), std::move(value)});
  return hcl::Status::Ok();
}

hcl::Status Body::setAttribute(std::string_view name, const hcl::Value& value) {
  // The value is checked before the name, so when both are bad the error is about the value.
  if (auto s = checkWritable(value); !s) return hcl::Fail(std::move(s).error().wrap(name));
  return setValue(name, value);
}

hcl::Status Body::setNumber(std::string_view name, double number) {
  std::optional<Number> exact = Number::fromDouble(number);
  // Reached for NaN and the infinities. The name goes in front, as in "n: nan is not a number the
  // reader takes".
  if (!exact) return hcl::Fail(hcl::Error(std::to_string(number) + " is not a number the reader takes").wrap(name));
  return setAttribute(name, hcl::Value::number(*exact));
}

void Body::appendBlankLine() { items_.emplace_back(BlankLine{}); }

void Body::appendComment(std::string_view text) {
  const std::string normal = normalText(text);
  std::string_view rest = normal;
  for (;;) {
    // Each line becomes a comment of its own, so text after a line break cannot end up outside the
    // comment. "a\r\nb" breaks at 1 and goes on at 3, giving "a" and "b". A final line break adds
    // an empty comment, and so does empty text.
    const size_t end = rest.find_first_of("\r\n");
    items_.emplace_back(Comment{std::string(rest.substr(0, end))});
    if (end == std::string_view::npos) return;
    const size_t next = rest.compare(end, 2, "\r\n") == 0 ? end + 2 : end + 1;
    rest.remove_prefix(next);
  }
}

void Body::render(std::string& out, int depth) const {
  const size_t indent = kIndent * static_cast<size_t>(depth);
  // The `=` column of the current run of attribute lines, found when the run
  // starts.
  bool inRun = false;
  size_t runWidth = 0;
  for (size_t i = 0; i < items_.size(); ++i) {
    const Item& item = items_[i];
    if (const auto* attr = std::get_if<Attribute>(&item)) {
      // The width is found once, at the first attribute of a run, by looking ahead to the next
      // item of another kind. Later attributes of the run reuse it.
      if (!inRun) {
        inRun = true;
        runWidth = 0;
        for (size_t j = i; j < items_.size(); ++j) {
          const auto* next = std::get_if<Attribute>(&items_[j]);
          if (next == nullptr) break;
          runWidth = std::max(runWidth, indent + width(next->name));
        }
      }
      appendAttribute(out, indent, runWidth, attr->name, attr->value);
      continue;
    }
    // Any other item ends the run, so attributes on its two sides are aligned separately.
    inRun = false;
    if (std::holds_alternative<BlankLine>(item)) {
      out.push_back('\n');
      continue;
    }
    if (const auto* comment = std::get_if<Comment>(&item)) {
      out.append(indent, ' ');
      out.push_back('#');
      // An empty line is written as a bare "#", with no trailing blank.
      if (!comment->line.empty()) {
        out.push_back(' ');
        out += comment->line;
      }
      out.push_back('\n');
      continue;
    }
    const Block& block = *std::get<std::unique_ptr<Block>>(item);
    appendBlockStart(out, indent, block.type, block.labels);
    block.body.render(out, depth + 1);
    appendBlockEnd(out, indent);
  }
}

void appendBlock(std::string& out, int depth, std::string_view type, std::span<const std::string_view> labels,
                 std::span<const AttributeRef> attributes) {
  const size_t indent = kIndent * static_cast<size_t>(depth);
  appendBlockStart(out, indent, type, labels);
  const size_t inner = indent + kIndent;
  size_t runWidth = 0;
  // The attributes form a single run, so one maximum serves them all. Names are written as given:
  // the caller must pass distinct identifiers.
  for (const auto& attr : attributes) runWidth = std::max(runWidth, inner + width(attr.name));
  for (const auto& attr : attributes) appendAttribute(out, inner, runWidth, attr.name, attr.value);
  appendBlockEnd(out, indent);
}

std::string Document::render() const {
  std::string out;
  body_.render(out, 0);
  return out;
}

}  // namespace hcl::write
