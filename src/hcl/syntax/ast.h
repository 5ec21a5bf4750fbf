#pragma once

#include <algorithm>
#include <deque>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "hcl/pos.h"

// The syntax tree of HCL native syntax. Nodes live in the File's arena and
// point at each other with plain pointers; every node knows its byte span.
namespace hcl::syntax {

enum class ExprKind {
  Literal,            // number, bool or null: `literal`, `text` holds a number's source digits
  Template,           // quoted or heredoc template: `parts` (literal parts have kind TemplateLiteral)
  TemplateWrap,       // a template that is exactly one interpolation, "${x}": `a` is x
  TemplateLiteral,    // a literal run of a template: `text` holds the unescaped bytes
  TemplateIf,         // %{if a}parts%{else}elseParts%{endif}: `a` cond, `b` true template, `c` false template (may be null)
  TemplateFor,        // %{for keyVar, valueVar in a}b%{endfor}: `b` the body template
  ScopeTraversal,     // a name and its traversal steps: `text` root name, `traversal`
  RelativeTraversal,  // `a` followed by `traversal` (attribute access and literal index)
  Index,              // a[b] with a non-literal key: `a` collection, `b` key
  FunctionCall,       // `text` name, `parts` arguments, `expandFinal` for a trailing "..."
  Conditional,        // a ? b : c
  Binary,             // a op b
  Unary,              // op a
  Tuple,              // [parts...]
  Object,             // {items...}
  ObjectKey,          // an object key: `a` the key expression; `forceNonLiteral` for (key)
  For,                // for expression: `a` the collection, then forKey/forValue/forCond (b unused)
  Splat,              // a.* / a[*]: `a` source, `b` each (expression over AnonSymbol), `c` that AnonSymbol
  AnonSymbol,         // the item placeholder of a splat
  Parens,             // (a): kept so ranges and key rules follow the source
};

enum class Op {
  None,
  Or, And,                                                      // || &&
  Equal, NotEqual,                                              // == !=
  Greater, GreaterOrEqual, Less, LessOrEqual,                   // > >= < <=
  Add, Subtract, Multiply, Divide, Modulo,                      // + - * / %
  Negate, Not,                                                  // unary - !
};

enum class LiteralKind { Null, Bool, Number };

// One step of a traversal.
struct Traverser {
  enum class Kind { Attr, Index, Splat } kind = Kind::Attr;
  std::string name;      // Attr: the attribute name
  struct Expr* key = nullptr;  // Index: the literal key expression (number or string literal)
  Span span;
};

struct Expr {
  ExprKind kind = ExprKind::Literal;
  Span span;        // the whole expression
  Span openSpan;    // the opening token: "[" / "{" / call name through "(" / operator / "?"
  // Literal
  LiteralKind literal = LiteralKind::Null;
  bool boolValue = false;
  // Literal numbers (source digits), TemplateLiteral (unescaped text),
  // ScopeTraversal (root name), FunctionCall (name).
  std::string text;
  Op op = Op::None;
  Expr* a = nullptr;
  Expr* b = nullptr;
  Expr* c = nullptr;
  std::vector<Expr*> parts;  // template parts, tuple items, call arguments
  std::vector<Traverser> traversal;
  bool expandFinal = false;  // FunctionCall
  bool heredoc = false;      // Template
  bool forceNonLiteral = false;  // ObjectKey written in parentheses
  // Object items
  struct Item {
    Expr* key;    // an ObjectKey
    Expr* value;
  };
  std::vector<Item> items;
  // For: [for keyVar, valueVar in a : b] or {for ... : key => value ...}
  std::string keyVar, valueVar;
  Expr* forKey = nullptr;    // object for: the key expression
  Expr* forValue = nullptr;  // the value expression
  Expr* forCond = nullptr;   // the optional if
  bool forGroup = false;     // "..." after the value
  bool forObject = false;
};

struct Attribute {
  std::string name;
  Expr* expr = nullptr;
  Span nameSpan;
  Span equalsSpan;
  Span span;  // from the name to the end of the expression
};

struct Block;

struct Body {
  std::vector<Attribute*> attributes;  // in file order
  std::vector<Block*> blocks;          // in file order
  Span span;                           // from the opening brace to after the closing brace (whole file at top level)
  Span endSpan;                        // the closing brace (end of file at top level)
};

struct Block {
  std::string type;
  std::vector<std::string> labels;   // label values (quoted labels unescaped)
  Span typeSpan;
  std::vector<Span> labelSpans;
  Span openBraceSpan;
  Span closeBraceSpan;
  Body body;
  // The header: from the type to the end of the last label.
  Span defSpan() const {
    return Span{typeSpan.start, labelSpans.empty() ? typeSpan.end : labelSpans.back().end};
  }
};

// Owns every node of one parsed file. Nodes are built in place in chunks
// that grow geometrically, so a file costs a few large allocations rather
// than one per node, and a node never moves once made. A mark taken before
// building a part of the tree lets that part be dropped again (rewind), so a
// reader that consumes top-level blocks one by one reuses the same memory.
class Arena {
 public:
  Arena() = default;
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  template <typename T>
  T* make() {
    return storeOf<T>().make();
  }

  struct Mark {
    size_t exprs, attrs, blocks;
  };
  Mark mark() const { return Mark{exprs_.count(), attrs_.count(), blocks_.count()}; }
  // Destroys every node made after `m`; their memory is used again.
  void rewind(const Mark& m) {
    exprs_.rewind(m.exprs);
    attrs_.rewind(m.attrs);
    blocks_.rewind(m.blocks);
  }

 private:
  template <typename T>
  class Pool {
   public:
    Pool() = default;
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;
    ~Pool() { rewind(0); }

    T* make() {
      if (chunks_.empty() || used_ == sizes_[cur_]) {
        if (!chunks_.empty() && cur_ + 1 < chunks_.size()) {
          ++cur_;  // a chunk kept from before a rewind
        } else {
          size_t size = sizes_.empty() ? 16 : std::min<size_t>(sizes_.back() * 2, 4096);
          chunks_.push_back(std::make_unique_for_overwrite<Slot[]>(size));
          sizes_.push_back(size);
          cur_ = chunks_.size() - 1;
        }
        used_ = 0;
      }
      ++count_;
      return new (&chunks_[cur_][used_++]) T();
    }

    size_t count() const { return count_; }

    // Destroys the nodes after the first `keep`, newest first.
    void rewind(size_t keep) {
      while (count_ > keep) {
        if (used_ == 0) {
          --cur_;
          used_ = sizes_[cur_];
        }
        std::launder(reinterpret_cast<T*>(&chunks_[cur_][--used_]))->~T();
        --count_;
      }
    }

   private:
    struct Slot {
      alignas(T) unsigned char bytes[sizeof(T)];
    };
    std::vector<std::unique_ptr<Slot[]>> chunks_;
    std::vector<size_t> sizes_;
    size_t cur_ = 0;    // the chunk being filled
    size_t used_ = 0;   // slots used in it
    size_t count_ = 0;  // live nodes in all chunks
  };

  template <typename T>
  Pool<T>& storeOf() {
    if constexpr (std::is_same_v<T, Expr>) return exprs_;
    else if constexpr (std::is_same_v<T, Attribute>) return attrs_;
    else return blocks_;
  }
  Pool<Expr> exprs_;
  Pool<Attribute> attrs_;
  Pool<Block> blocks_;
};

// A parsed file. `bytes` is the parsed text; the tree points into the arena.
struct File {
  std::string bytes;
  std::unique_ptr<Source> source;  // names the file and maps spans to ranges
  std::unique_ptr<Arena> arena = std::make_unique<Arena>();
  Body body;
  Expr* expr = nullptr;  // set when a lone expression was parsed
};

}  // namespace hcl::syntax
