#pragma once

#include <cassert>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "hcl/pos.h"

// The syntax tree of HCL native syntax. Nodes live in the File's arena and
// point at each other with plain pointers; every node knows its byte span,
// and an expression holds the payload of its kind.
// Names and texts are views into the file's bytes, or into the arena when
// their value differs from what is written (escapes).
namespace hcl::syntax {

// A fixed list of items stored in the arena.
template <typename T>
class List {
 public:
  List() = default;
  List(const T* data, size_t size) : data_(data), size_(size) {}
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const T& operator[](size_t i) const { return data_[i]; }
  const T& front() const { return data_[0]; }
  const T& back() const { return data_[size_ - 1]; }

 private:
  const T* data_ = nullptr;
  size_t size_ = 0;
};

enum class ExprKind {
  Literal,            // number, bool or null
  Template,           // quoted or heredoc template (literal parts are TemplateLiteral)
  TemplateWrap,       // a template that is exactly one interpolation, "${x}"
  TemplateLiteral,    // a literal run of a template
  TemplateIf,         // %{if cond}...%{else}...%{endif}
  TemplateFor,        // %{for keyVar, valueVar in collection}...%{endfor}
  ScopeTraversal,     // a name and its traversal steps
  RelativeTraversal,  // an expression followed by traversal steps (attribute access and literal index)
  Index,              // collection[key] with a non-literal key
  FunctionCall,       // name(args...)
  Conditional,        // cond ? whenTrue : whenFalse
  Binary,             // lhs op rhs
  Unary,              // op operand
  Tuple,              // [items...]
  Object,             // {key = value...}
  ObjectKey,          // an object key
  For,                // [for ...] or {for ...}
  Splat,              // source.* / source[*]
  AnonSymbol,         // the item placeholder of a splat
  Parens,             // (inner): kept so ranges and key rules follow the source
};

enum class Op {
  None,
  Or,
  And,  // || &&
  Equal,
  NotEqual,  // == !=
  Greater,
  GreaterOrEqual,
  Less,
  LessOrEqual,  // > >= < <=
  Add,
  Subtract,
  Multiply,
  Divide,
  Modulo,  // + - * / %
  Negate,
  Not,  // unary - !
};

enum class LiteralKind { Null, Bool, Number };

struct Expr;

// One step of a traversal.
struct Traverser {
  enum class Kind { Attr, Index, Splat } kind = Kind::Attr;
  std::string_view name;  // Attr: the attribute name
  Expr* key = nullptr;    // Index: the literal key expression (number or string literal)
  Span span;
};

// What each kind of expression holds. A child pointer is null only in trees
// of failed parses.
struct LiteralExpr {
  static constexpr ExprKind kKind = ExprKind::Literal;
  LiteralKind literal = LiteralKind::Null;
  bool boolValue = false;
  std::string_view digits;  // a number's source digits
};
struct TemplateExpr {
  static constexpr ExprKind kKind = ExprKind::Template;
  List<Expr*> parts;
  bool heredoc = false;
};
struct TemplateWrapExpr {
  static constexpr ExprKind kKind = ExprKind::TemplateWrap;
  Expr* inner = nullptr;
};
struct TemplateLiteralExpr {
  static constexpr ExprKind kKind = ExprKind::TemplateLiteral;
  std::string_view text;  // the unescaped bytes
};
struct TemplateIfExpr {
  static constexpr ExprKind kKind = ExprKind::TemplateIf;
  Expr* cond = nullptr;
  Expr* whenTrue = nullptr;   // a template
  Expr* whenFalse = nullptr;  // a template, or null without %{else}
};
struct TemplateForExpr {
  static constexpr ExprKind kKind = ExprKind::TemplateFor;
  std::string_view keyVar, valueVar;  // keyVar empty when absent
  Expr* collection = nullptr;
  Expr* body = nullptr;  // a template
};
struct ScopeTraversalExpr {
  static constexpr ExprKind kKind = ExprKind::ScopeTraversal;
  std::string_view name;  // the root name
  std::vector<Traverser> traversal;
};
struct RelativeTraversalExpr {
  static constexpr ExprKind kKind = ExprKind::RelativeTraversal;
  Expr* source = nullptr;
  std::vector<Traverser> traversal;
};
struct IndexExpr {
  static constexpr ExprKind kKind = ExprKind::Index;
  Expr* collection = nullptr;
  Expr* key = nullptr;
};
struct CallExpr {
  static constexpr ExprKind kKind = ExprKind::FunctionCall;
  std::string_view name;
  List<Expr*> args;
  bool expandFinal = false;  // a trailing "..."
};
struct ConditionalExpr {
  static constexpr ExprKind kKind = ExprKind::Conditional;
  Expr* cond = nullptr;
  Expr* whenTrue = nullptr;
  Expr* whenFalse = nullptr;
};
struct BinaryExpr {
  static constexpr ExprKind kKind = ExprKind::Binary;
  Op op = Op::None;
  Expr* lhs = nullptr;
  Expr* rhs = nullptr;
};
struct UnaryExpr {
  static constexpr ExprKind kKind = ExprKind::Unary;
  Op op = Op::None;
  Expr* operand = nullptr;
};
struct TupleExpr {
  static constexpr ExprKind kKind = ExprKind::Tuple;
  List<Expr*> items;
};
struct ObjectExpr {
  static constexpr ExprKind kKind = ExprKind::Object;
  struct Item {
    Expr* key;  // an ObjectKey
    Expr* value;
  };
  std::vector<Item> items;
};
struct ObjectKeyExpr {
  static constexpr ExprKind kKind = ExprKind::ObjectKey;
  Expr* key = nullptr;
  bool forceNonLiteral = false;  // written in parentheses
};
// [for keyVar, valueVar in collection : value if cond] or
// {for keyVar, valueVar in collection : key => value... if cond}
struct ForExpr {
  static constexpr ExprKind kKind = ExprKind::For;
  std::string_view keyVar, valueVar;  // keyVar empty when absent
  Expr* collection = nullptr;
  Expr* key = nullptr;  // object for only
  Expr* value = nullptr;
  Expr* cond = nullptr;  // the optional if
  bool grouped = false;  // "..." after the value
  bool object = false;
};
struct SplatExpr {
  static constexpr ExprKind kKind = ExprKind::Splat;
  Expr* source = nullptr;
  Expr* each = nullptr;  // the expression over `item` applied to every element
  Expr* item = nullptr;  // an AnonSymbol
};
struct AnonSymbolExpr {
  static constexpr ExprKind kKind = ExprKind::AnonSymbol;
};
struct ParensExpr {
  static constexpr ExprKind kKind = ExprKind::Parens;
  Expr* inner = nullptr;
};

// The payload of an expression, in the order of ExprKind.
using ExprNode =
    std::variant<LiteralExpr, TemplateExpr, TemplateWrapExpr, TemplateLiteralExpr, TemplateIfExpr, TemplateForExpr,
                 ScopeTraversalExpr, RelativeTraversalExpr, IndexExpr, CallExpr, ConditionalExpr, BinaryExpr, UnaryExpr,
                 TupleExpr, ObjectExpr, ObjectKeyExpr, ForExpr, SplatExpr, AnonSymbolExpr, ParensExpr>;

namespace detail {
template <size_t... I>
consteval bool kindsInOrder(std::index_sequence<I...>) {
  return ((std::variant_alternative_t<I, ExprNode>::kKind == static_cast<ExprKind>(I)) && ...);
}
}  // namespace detail
static_assert(detail::kindsInOrder(std::make_index_sequence<std::variant_size_v<ExprNode>>()));

// An expression: its spans and the payload of its kind. A default one is
// the null literal.
struct Expr {
  Span span;      // the whole expression
  Span openSpan;  // the opening token: "[" / "{" / call name through "(" / operator / "?"
  ExprNode node;

  Expr() = default;
  template <typename P>
  requires(!std::is_same_v<std::remove_cvref_t<P>, Expr>) explicit Expr(P&& payload, Span span = {})
      : span(span), node(std::forward<P>(payload)) {}
  template <typename P>
  Expr(std::in_place_type_t<P> kind, Span span) : span(span), node(kind) {}

  ExprKind kind() const { return static_cast<ExprKind>(node.index()); }
  template <typename P>
  bool is() const {
    return kind() == P::kKind;
  }
  // The payload; the kind must be P's.
  template <typename P>
  const P& as() const {
    assert(is<P>());
    return *std::get_if<P>(&node);
  }
  template <typename P>
  P& as() {
    assert(is<P>());
    return *std::get_if<P>(&node);
  }
};

struct Attribute {
  std::string_view name;
  Expr* expr = nullptr;
  Span nameSpan;
  Span equalsSpan;
  Span span;  // from the name to the end of the expression
};

struct Block;

// A body's and a block's lists live in the arena like its nodes, each made
// once at its final size, so a block costs the same whatever the standard
// library's growth policy for vectors.
struct Body {
  List<Attribute*> attributes;  // in file order
  List<Block*> blocks;          // in file order
  Span span;                    // from the opening brace to after the closing brace (whole file at top level)
  Span endSpan;                 // the closing brace (end of file at top level)
};

// A block's texts are views of the file's bytes or of its arena: valid while
// the File that holds the block lives.
struct Block {
  std::string_view type;          // as written
  List<std::string_view> labels;  // label values (quoted labels unescaped)
  Span typeSpan;
  List<Span> labelSpans;
  Span openBraceSpan;
  Span closeBraceSpan;
  Body body;
  // The header: from the type to the end of the last label.
  Span defSpan() const { return Span{typeSpan.start, labelSpans.empty() ? typeSpan.end : labelSpans.back().end}; }
};

class Arena;

// A parsed file: its source, which owns the parsed text, and the tree, which
// lives in the arena. The tree's names, texts and digits are views of that
// text: valid as long as this File lives (it never changes).
struct File {
  File(std::string bytes, std::string filename);
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  const std::unique_ptr<const Source> source;  // names the file, owns its bytes, maps spans to ranges
  const std::string& bytes;                    // the parsed text: source->bytes()
  std::unique_ptr<Arena> arena;
  Body body;
  Expr* expr = nullptr;  // set when a lone expression was parsed
};

}  // namespace hcl::syntax
