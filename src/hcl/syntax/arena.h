#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "hcl/syntax/ast.h"

// The memory of a parsed file's tree; only the parser and the library's
// tests build nodes.
namespace hcl::syntax {

// Whether an expression's destructor has anything to free: only the kinds
// whose payload holds a std::vector (every other payload is checked below).
constexpr bool kindOwnsMemory(ExprKind k) {
  return k == ExprKind::ScopeTraversal || k == ExprKind::RelativeTraversal || k == ExprKind::Object;
}
namespace detail {
template <size_t... I>
consteval bool othersTrivial(std::index_sequence<I...>) {
  return ((kindOwnsMemory(static_cast<ExprKind>(I)) ||
           std::is_trivially_destructible_v<std::variant_alternative_t<I, ExprNode>>)&&...);
}
}  // namespace detail
static_assert(detail::othersTrivial(std::make_index_sequence<std::variant_size_v<ExprNode>>()));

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

  // A node built in place from `args`.
  template <typename T, typename... Args>
  T* make(Args&&... args) {
    return storeOf<T>().make(std::forward<Args>(args)...);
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
    if (n == 1)
      ::new (static_cast<void*>(p)) T(*first);  // the common one-item list, without a call
    else
      std::memcpy(static_cast<void*>(p), first, n * sizeof(T));
    return List<T>(p, n);
  }

  // Memory the nodes made and not yet dropped take, in bytes: each node at
  // its kind's charge, the chunks of texts and lists up to the one being
  // filled, and what was noted outside.
  size_t bytesHeld() const {
    size_t held = exprs_.count() * kExprCharge + attrs_.count() * kAttributeCharge + blocks_.count() * kBlockCharge;
    for (size_t i = 0; i < bytes_.cur && i < bytes_.sizes.size(); ++i) held += bytes_.sizes[i];
    return held + bytes_.used + outside_;
  }
  // The unused room of the chunk that texts and lists are taken from.
  size_t spareBytes() const { return bytes_.chunks.empty() ? 0 : bytes_.sizes[bytes_.cur] - bytes_.used; }
  // Notes memory that nodes made since the last mark hold outside the arena
  // (the growing lists inside a node), so that bytesHeld counts it.
  void noteOutside(size_t bytes) { outside_ += bytes; }

  struct Mark {
    size_t exprs, attrs, blocks;
    size_t byteChunk, byteUsed;
    size_t outside;
  };
  Mark mark() const { return Mark{exprs_.count(), attrs_.count(), blocks_.count(), bytes_.cur, bytes_.used, outside_}; }
  // Destroys every node made after `m`; their memory is used again.
  void rewind(const Mark& m) {
    exprs_.rewind(m.exprs);
    attrs_.rewind(m.attrs);
    blocks_.rewind(m.blocks);
    bytes_.rewind(m.byteChunk, m.byteUsed);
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

    template <typename... Args>
    T* make(Args&&... args) {
      if (next_ == end_) nextChunk();
      // Every member of a node has its own initialiser; default-initialising
      // sets them one by one instead of clearing the whole node first.
      void* slot = next_;
      T* made;
      if constexpr (sizeof...(Args) == 0)
        made = new (slot) T;
      else
        made = new (slot) T(std::forward<Args>(args)...);
      ++next_;
      ++count_;
      if constexpr (!std::is_trivially_destructible_v<T>) owners_ += ownsMemory(*made) ? 1 : 0;
      return made;
    }

    size_t count() const { return count_; }

    // Destroys the nodes after the first `keep`, newest first. Nodes that
    // hold nothing outside themselves are not destroyed, and not even looked
    // at while no live node holds anything; their slots are simply used again.
    void rewind(size_t keep) {
      if (count_ <= keep) return;
      size_t used = static_cast<size_t>(next_ - chunks_[cur_].get());
      while (count_ > keep) {
        if (used == 0) {
          --cur_;
          used = sizes_[cur_];
        }
        size_t n = std::min(used, count_ - keep);
        if constexpr (!std::is_trivially_destructible_v<T>) {
          for (size_t i = used; i > used - n && owners_ > 0; --i) {
            T* node = std::launder(reinterpret_cast<T*>(&chunks_[cur_][i - 1]));
            if (ownsMemory(*node)) {
              node->~T();
              --owners_;
            }
          }
        }
        used -= n;
        count_ -= n;
      }
      next_ = chunks_[cur_].get() + used;
      end_ = chunks_[cur_].get() + sizes_[cur_];
    }

   private:
    struct Slot {
      alignas(T) unsigned char bytes[sizeof(T)];
    };
    // The next chunk: one kept from before a rewind, or a new one.
    [[gnu::noinline]] void nextChunk() {
      if (!chunks_.empty() && cur_ + 1 < chunks_.size()) {
        ++cur_;
      } else {
        size_t size = sizes_.empty() ? 16 : std::min<size_t>(sizes_.back() * 2, 4096);
        chunks_.push_back(std::make_unique_for_overwrite<Slot[]>(size));
        sizes_.push_back(size);
        cur_ = chunks_.size() - 1;
      }
      next_ = chunks_[cur_].get();
      end_ = next_ + sizes_[cur_];
    }

    std::vector<std::unique_ptr<Slot[]>> chunks_;
    std::vector<size_t> sizes_;
    size_t cur_ = 0;        // the chunk being filled
    Slot* next_ = nullptr;  // its next free slot
    Slot* end_ = nullptr;   // its end
    size_t count_ = 0;      // live nodes in all chunks
    size_t owners_ = 0;     // live nodes among them that hold memory outside
  };

  static bool ownsMemory(const Expr& e) { return kindOwnsMemory(e.kind()); }

  template <typename T>
  Pool<T>& storeOf() {
    if constexpr (std::is_same_v<T, Expr>)
      return exprs_;
    else if constexpr (std::is_same_v<T, Attribute>)
      return attrs_;
    else
      return blocks_;
  }
  // Plain bytes (texts and lists) in chunks; a chunk is filled in order and
  // kept after a rewind for reuse.
  struct Bytes {
    std::vector<std::unique_ptr<char[]>> chunks;
    std::vector<size_t> sizes;
    size_t cur = 0;   // the chunk being filled
    size_t used = 0;  // bytes used in it

    char* base = nullptr;  // the chunk being filled, and its size
    size_t room = 0;

    char* take(size_t n, size_t align) {
      size_t at = (used + align - 1) & ~(align - 1);
      if (at + n <= room) {
        used = at + n;
        return base + at;
      }
      return takeNew(n);
    }

    // The next chunk, kept from before a rewind, or a new one put there.
    [[gnu::noinline]] char* takeNew(size_t n) {
      size_t next = chunks.empty() ? 0 : cur + 1;
      if (next >= chunks.size() || sizes[next] < n) {
        size_t size = std::max<size_t>(n, sizes.empty() ? 4096 : std::min<size_t>(sizes.back() * 2, 1 << 20));
        chunks.insert(chunks.begin() + static_cast<std::ptrdiff_t>(next), std::make_unique_for_overwrite<char[]>(size));
        sizes.insert(sizes.begin() + static_cast<std::ptrdiff_t>(next), size);
      }
      cur = next;
      used = n;
      base = chunks[cur].get();
      room = sizes[cur];
      return base;
    }

    void rewind(size_t chunk, size_t usedThere) {
      cur = chunk;
      used = usedThere;
      base = chunks.empty() ? nullptr : chunks[cur].get();
      room = chunks.empty() ? 0 : sizes[cur];
    }
  };
  // What the tree budget counts for one node of each kind: fixed figures
  // rather than sizeof, so that a file near the budget is accepted or
  // refused alike whatever the compiler and standard library lay out (the
  // place of a refusal is part of the report). A node takes no more.
  static constexpr size_t kExprCharge = 96;
  static constexpr size_t kAttributeCharge = 48;
  static constexpr size_t kBlockCharge = 120;
  static_assert(sizeof(Expr) <= kExprCharge && sizeof(Attribute) <= kAttributeCharge && sizeof(Block) <= kBlockCharge);
  static_assert(std::is_trivially_destructible_v<Attribute> && std::is_trivially_destructible_v<Block>);
  Pool<Expr> exprs_;
  Pool<Attribute> attrs_;
  Pool<Block> blocks_;
  Bytes bytes_;
  size_t outside_ = 0;
};

}  // namespace hcl::syntax
