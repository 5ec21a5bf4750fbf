#pragma once

// Decoding a parsed body: its content against a schema (exhaustive, partial
// or attributes only), and attribute values as plain C++ values. Every call
// returns its diagnostics beside its result.
//
//   hcl::decode::Schema schema = hcl::decode::SchemaBuilder()
//       .required("name").optional("port").block("server", {"id"}).build();
//   auto content = hcl::decode::content(parsed.file->body, schema, *parsed.file->source);
//   auto name = hcl::decode::text(content.value.attribute("name"), *parsed.file->source);
//   if (name.diags.hasErrors()) std::cerr << name.diags.text() << "\n";
//   else if (name.value.value) std::cout << *name.value.value << "\n";
//
// Values written as plain literals (quoted text without interpolation, true,
// false, null, numbers, lists of quoted texts) are read straight from the
// syntax tree; anything else is evaluated. Both give the same values and the
// same diagnostics.
//
// A caller that decodes very many bodies of one schema can spare the heap:
// attributeSlots() finds a body's attributes by their place in the schema,
// and textView()/textsView() hand back views of the tree's texts, keeping in
// a reused Scratch only what the tree does not hold as it is.
//
//   hcl::decode::Scratch scratch;  // one for many bodies; clear() between them
//   auto slots = hcl::decode::attributeSlots(block.body, schema, src);  // slots.value[0]: "name"
//   auto name = hcl::decode::textView(slots.value[0], src, scratch);     // a std::string_view

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "hcl/diagnostic.h"
#include "hcl/eval/evaluate.h"
#include "hcl/eval/number.h"
#include "hcl/eval/attribute_schema.h"
#include "hcl/eval/value.h"
#include "hcl/pos.h"
#include "hcl/syntax/ast.h"

namespace hcl::decode {

struct Schema;

// How many blocks of one type a body may hold: made by name only, so that a
// brace list never means a count.
class Count {
 public:
  static constexpr size_t kUnbounded = static_cast<size_t>(-1);

  static constexpr Count any() { return Count(0, kUnbounded); }
  static constexpr Count one() { return Count(1, 1); }
  static constexpr Count atMostOne() { return Count(0, 1); }
  static constexpr Count atLeast(size_t min) { return Count(min, kUnbounded); }
  static constexpr Count atMost(size_t max) { return Count(0, max); }
  // From `min` to `max` blocks; a `max` below `min` is taken as `min`.
  static constexpr Count between(size_t min, size_t max) { return Count(min, max < min ? min : max); }

  constexpr size_t min() const { return min_; }
  constexpr size_t max() const { return max_; }
  constexpr bool operator==(const Count&) const = default;

 private:
  constexpr Count(size_t min, size_t max) : min_(min), max_(max) {}
  size_t min_;
  size_t max_;
};

// A block type a body accepts. When `body` is set, the body of each such
// block is checked against it as well; otherwise it is left to the caller.
// A body with fewer or more blocks of the type than `count` allows gets
// "Missing <type> block" / "Duplicate <type> block" (when one is the
// limit), else "Insufficient <type> blocks" / "Too many <type> blocks".
struct BlockSchema {
  std::string type;
  std::vector<std::string> labelNames;
  std::shared_ptr<const Schema> body;
  Count count = Count::any();
};

// What a body may hold.
struct Schema {
  std::vector<AttributeSchema> attributes;
  std::vector<BlockSchema> blocks;
};

// Builds a Schema one attribute or block type at a time:
//
//   hcl::decode::Schema schema = hcl::decode::SchemaBuilder()
//       .required("name")
//       .optional("title")
//       .block("listen", hcl::decode::Count::one(), hcl::decode::SchemaBuilder().required("port"))
//       .block("server", {"id"}, hcl::decode::Count::between(1, 8))
//       .build();
class SchemaBuilder {
 public:
  // An attribute that must be there, or one that may be.
  SchemaBuilder& required(std::string name);
  SchemaBuilder& optional(std::string name);
  // A block type without labels, or with one label per name in `labels`;
  // with `body`, each block's body is checked against it too.
  SchemaBuilder& block(std::string type, Count count = Count::any());
  SchemaBuilder& block(std::string type, Count count, const SchemaBuilder& body);
  SchemaBuilder& block(std::string type, std::vector<std::string> labels, Count count = Count::any());
  SchemaBuilder& block(std::string type, std::vector<std::string> labels, Count count, const SchemaBuilder& body);

  // The schema built so far; the builder may go on.
  [[nodiscard]] Schema build() const;

 private:
  std::vector<AttributeSchema> attributes_;
  std::vector<BlockSchema> blocks_;
};

struct ContentBlock;

// The parts of a body that a schema accepts.
struct Content {
  std::vector<const syntax::Attribute*> attributes;  // named by the schema, file order
  std::vector<ContentBlock> blocks;                  // named types with the right labels, file order
  // Partial content only: what the schema does not name, file order.
  std::vector<const syntax::Attribute*> otherAttributes;
  std::vector<const syntax::Block*> otherBlocks;

  // The first attribute called `name`, or null.
  const syntax::Attribute* attribute(std::string_view name) const {
    for (const syntax::Attribute* a : attributes)
      if (a->name == name) return a;
    return nullptr;
  }
};

struct ContentBlock {
  const syntax::Block* block = nullptr;
  std::unique_ptr<Content> body;  // null unless the block's schema has a body schema
};

// A result and the diagnostics found while making it.
template <typename T>
using Decoded = Diagnosed<T>;

// Checks `body` against `schema`: a diagnostic for every missing required
// attribute, block with the wrong number of labels, attribute or block
// type the schema does not name, and block type whose count is wrong.
[[nodiscard]] Decoded<Content> content(const syntax::Body& body, const Schema& schema, const Source& src);

// A body's attributes by their place in a schema: slot i holds the first
// attribute named `schema.attributes[i].name`, or null. Up to kInline slots
// need no heap.
class AttributeSlots {
 public:
  static constexpr size_t kInline = 16;

  AttributeSlots() = default;
  explicit AttributeSlots(size_t count) : size_(count) {
    if (count > kInline) more_.resize(count);
  }

  size_t size() const { return size_; }
  const syntax::Attribute* operator[](size_t i) const { return data()[i]; }
  const syntax::Attribute*& operator[](size_t i) { return data()[i]; }

 private:
  const syntax::Attribute* const* data() const { return size_ > kInline ? more_.data() : inline_.data(); }
  const syntax::Attribute** data() { return size_ > kInline ? more_.data() : inline_.data(); }

  std::array<const syntax::Attribute*, kInline> inline_{};
  std::vector<const syntax::Attribute*> more_;
  size_t size_ = 0;
};

// Checks `body` against `schema` as content() does, with the same
// diagnostics, and hands back its attributes by their place in the schema
// (the blocks are checked, not handed back).
[[nodiscard]] Decoded<AttributeSlots> attributeSlots(const syntax::Body& body, const Schema& schema,
                                                     const Source& src);

// The same without complaints about what the schema does not name; that is
// handed back in `otherAttributes` and `otherBlocks`.
[[nodiscard]] Decoded<Content> partialContent(const syntax::Body& body, const Schema& schema,
                                              const Source& src);

// Every attribute of a body that may hold no blocks (one diagnostic per block).
[[nodiscard]] Decoded<std::vector<const syntax::Attribute*>> justAttributes(const syntax::Body& body,
                                                                            const Source& src);

// Whether a null value is as good as leaving the attribute out (Absent) or
// reported as unsuitable (Refused).
enum class Null { Absent, Refused };

// One attribute's typed value. `value` is empty when the attribute is absent,
// null or unsuitable (then with a diagnostic); `null` tells a given null apart.
template <typename T>
struct Field {
  std::optional<T> value;
  bool null = false;
  bool operator==(const Field&) const = default;
};

// Typed values of an attribute, which may be null (absent). Expressions are
// evaluated with `ctx` (null: no names and no functions). A value of another
// type converts by the language's rules (5 and true become text, "true"
// becomes a bool, "12" a number); one that does not gives "Unsuitable value
// type".
[[nodiscard]] Decoded<Field<std::string>> text(const syntax::Attribute* attr, const Source& src,
                                               Null null = Null::Absent, const EvalContext* ctx = nullptr);
[[nodiscard]] Decoded<Field<bool>> boolean(const syntax::Attribute* attr, const Source& src,
                                           Null null = Null::Absent, const EvalContext* ctx = nullptr);
[[nodiscard]] Decoded<Field<Number>> number(const syntax::Attribute* attr, const Source& src,
                                            Null null = Null::Absent, const EvalContext* ctx = nullptr);
[[nodiscard]] Decoded<Field<std::vector<std::string>>> texts(const syntax::Attribute* attr, const Source& src,
                                                             Null null = Null::Absent,
                                                             const EvalContext* ctx = nullptr);

// Where textView() and textsView() keep what the tree does not hold as it
// is: texts built from several parts, converted or evaluated, and the views
// that make up lists. What it keeps stays in place until clear(), which
// keeps the room for the next body, so that one Scratch for many bodies
// needs the heap only for the first that holds long lists or built texts.
class Scratch {
 public:
  Scratch() = default;
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  void clear() {
    room_ = 0;
    used_ = 0;
    textsUsed_ = 0;
  }
  // Keeps `text`; the view shows it until clear().
  std::string_view keep(std::string&& text);
  // Room for `count` views that stays in place until clear().
  std::span<std::string_view> views(size_t count);

 private:
  static constexpr size_t kInlineViews = 16;
  struct Room {
    std::unique_ptr<std::string_view[]> views;
    size_t size = 0;
  };
  // Rooms for views: first the inline one, then each made when a list did not
  // fit, at least twice the size of the one before.
  std::array<std::string_view, kInlineViews> inline_;
  std::vector<Room> rooms_;
  size_t room_ = 0;  // in use: 0 for inline_, else rooms_[room_ - 1]
  size_t used_ = 0;  // views taken from it
  // Each kept text has a place of its own, which never moves.
  std::vector<std::unique_ptr<std::string>> texts_;
  size_t textsUsed_ = 0;
};

// text() and texts() as views, with the same values and diagnostics. A text
// the tree holds as it is (a quoted text of one literal part) is a view of
// the tree; any other is kept in `scratch`. A view is valid while both the
// tree and what `scratch` keeps live.
[[nodiscard]] Decoded<Field<std::string_view>> textView(const syntax::Attribute* attr, const Source& src,
                                                        Scratch& scratch, Null null = Null::Absent,
                                                        const EvalContext* ctx = nullptr);
[[nodiscard]] Decoded<Field<std::span<const std::string_view>>> textsView(const syntax::Attribute* attr,
                                                                          const Source& src, Scratch& scratch,
                                                                          Null null = Null::Absent,
                                                                          const EvalContext* ctx = nullptr);

// Conversions of an evaluated value; the error's message says why it does not
// fit ("string required", "element 1: string required", "null value is not
// allowed", "value must be known").
[[nodiscard]] base::Result<std::string> toText(const Value& v);
[[nodiscard]] base::Result<bool> toBool(const Value& v);
[[nodiscard]] base::Result<Number> toNumber(const Value& v);
[[nodiscard]] base::Result<std::vector<std::string>> toTexts(const Value& v);

}  // namespace hcl::decode
