#pragma once

#include <algorithm>
#include <deque>
#include <memory>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "hcl/pos.h"

// The syntax tree of HCL native syntax. Nodes live in the File's arena and
// point at each other with plain pointers; every node knows its byte span.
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
  std::string_view name;  // Attr: the attribute name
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
  std::string_view text;
  Op op = Op::None;
  Expr* a = nullptr;
  Expr* b = nullptr;
  Expr* c = nullptr;
  List<Expr*> parts;  // template parts, tuple items, call arguments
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
  std::string_view keyVar, valueVar;
  Expr* forKey = nullptr;    // object for: the key expression
  Expr* forValue = nullptr;  // the value expression
  Expr* forCond = nullptr;   // the optional if
  bool forGroup = false;     // "..." after the value
  bool forObject = false;
};

struct Attribute {
  std::string_view name;
  Expr* expr = nullptr;
  Span nameSpan;
  Span equalsSpan;
  Span span;  // from the name to the end of the expression
};

struct Block;

struct Body {
  List<Attribute*> attributes;         // in file order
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

  // A copy of `s` that lives as long as the arena.
  std::string_view keep(std::string_view s) {
    if (s.empty()) return {};
    char* p = bytes_.take(s.size(), 1);
    std::memcpy(p, s.data(), s.size());
    return std::string_view(p, s.size());
  }
  // A list holding a copy of `n` items from `first`.
  template <typename T>
  List<T> list(const T* first, size_t n) {
    static_assert(std::is_trivially_copyable_v<T>);
    if (n == 0) return {};
    T* p = reinterpret_cast<T*>(bytes_.take(n * sizeof(T), alignof(T)));
    std::memcpy(static_cast<void*>(p), first, n * sizeof(T));
    return List<T>(p, n);
  }

  // Memory the nodes made and not yet dropped take, in bytes; a block
  // counts with a share for the lists its header holds.
  size_t bytesHeld() const {
    size_t held = exprs_.count() * sizeof(Expr) + attrs_.count() * sizeof(Attribute) +
                  blocks_.count() * (sizeof(Block) + kBlockHeaderExtra);
    for (size_t i = 0; i < bytes_.cur && i < bytes_.sizes.size(); ++i) held += bytes_.sizes[i];
    return held + bytes_.used + outside_;
  }
  // Notes memory that nodes made since the last mark hold outside the arena
  // (the growing lists inside a node), so that bytesHeld counts it.
  void noteOutside(size_t bytes) { outside_ += bytes; }

  struct Mark {
    size_t exprs, attrs, blocks;
    size_t byteChunk, byteUsed;
    size_t outside;
  };
  Mark mark() const {
    return Mark{exprs_.count(), attrs_.count(), blocks_.count(), bytes_.cur, bytes_.used, outside_};
  }
  // Destroys every node made after `m`; their memory is used again.
  void rewind(const Mark& m) {
    exprs_.rewind(m.exprs);
    attrs_.rewind(m.attrs);
    blocks_.rewind(m.blocks);
    bytes_.cur = m.byteChunk;
    bytes_.used = m.byteUsed;
    outside_ = m.outside;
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
      // Every member of a node has its own initialiser; default-initialising
      // sets them one by one instead of clearing the whole node first.
      return new (&chunks_[cur_][used_++]) T;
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
  // Plain bytes (texts and lists) in chunks; a chunk is filled in order and
  // kept after a rewind for reuse.
  struct Bytes {
    std::vector<std::unique_ptr<char[]>> chunks;
    std::vector<size_t> sizes;
    size_t cur = 0;   // the chunk being filled
    size_t used = 0;  // bytes used in it

    char* take(size_t n, size_t align) {
      if (!chunks.empty()) {
        size_t at = (used + align - 1) & ~(align - 1);
        if (at + n <= sizes[cur]) {
          used = at + n;
          return chunks[cur].get() + at;
        }
      }
      // The next chunk, kept from before a rewind, or a new one put there.
      size_t next = chunks.empty() ? 0 : cur + 1;
      if (next >= chunks.size() || sizes[next] < n) {
        size_t size = std::max<size_t>(n, sizes.empty() ? 4096 : std::min<size_t>(sizes.back() * 2, 1 << 20));
        chunks.insert(chunks.begin() + static_cast<std::ptrdiff_t>(next), std::make_unique_for_overwrite<char[]>(size));
        sizes.insert(sizes.begin() + static_cast<std::ptrdiff_t>(next), size);
      }
      cur = next;
      used = n;
      return chunks[cur].get();
    }
  };
  // A guess at the heap a block's type, label and label-span lists take.
  static constexpr size_t kBlockHeaderExtra = 64;
  Pool<Expr> exprs_;
  Pool<Attribute> attrs_;
  Pool<Block> blocks_;
  Bytes bytes_;
  size_t outside_ = 0;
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
