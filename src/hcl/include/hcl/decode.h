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

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hcl/diagnostic.h"
#include "hcl/eval/convert.h"
#include "hcl/eval/evaluate.h"
#include "hcl/eval/number.h"
#include "hcl/eval/value.h"
#include "hcl/pos.h"
#include "hcl/result.h"
#include "hcl/syntax/ast.h"

namespace hcl::decode {

struct Schema;

// Whether an attribute must be there. Made from a bool alone: a text or a
// number in its place ({"port", "number"}) does not compile.
class Required {
 public:
  constexpr Required(bool required = false) : required_(required) {}  // NOLINT: implicit, from a bool only
  template <typename T>
  Required(T) = delete;

  constexpr explicit operator bool() const { return required_; }

 private:
  bool required_;
};

// An attribute a body accepts, and whether it must be there.
struct AttributeSchema {
  std::string name;
  Required required = false;
};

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

// Checks `body` against `schema`: a diagnostic for every missing required
// attribute, block with the wrong number of labels, attribute or block
// type the schema does not name, and block type whose count is wrong.
[[nodiscard]] Diagnosed<Content> content(const syntax::Body& body, const Schema& schema, const Source& src);

// The same without complaints about what the schema does not name; that is
// handed back in `otherAttributes` and `otherBlocks`.
[[nodiscard]] Diagnosed<Content> partialContent(const syntax::Body& body, const Schema& schema, const Source& src);

// Every attribute of a body that may hold no blocks (one diagnostic per block).
[[nodiscard]] Diagnosed<std::vector<const syntax::Attribute*>> justAttributes(const syntax::Body& body,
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
[[nodiscard]] Diagnosed<Field<std::string>> text(const syntax::Attribute* attr, const Source& src,
                                                 Null null = Null::Absent, const EvalContext* ctx = nullptr);
[[nodiscard]] Diagnosed<Field<bool>> boolean(const syntax::Attribute* attr, const Source& src, Null null = Null::Absent,
                                             const EvalContext* ctx = nullptr);
[[nodiscard]] Diagnosed<Field<Number>> number(const syntax::Attribute* attr, const Source& src,
                                              Null null = Null::Absent, const EvalContext* ctx = nullptr);
[[nodiscard]] Diagnosed<Field<std::vector<std::string>>> texts(const syntax::Attribute* attr, const Source& src,
                                                               Null null = Null::Absent,
                                                               const EvalContext* ctx = nullptr);

}  // namespace hcl::decode
