#include "c2/text_store.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

namespace c2 {

namespace {

// A store that was told nothing grows in blocks of at least this size.
constexpr size_t kSmallestBlock = 4096;

}  // namespace

void TextStore::reserve(size_t bytes) {
  if (bytes <= left_) return;
  blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(bytes));
  next_ = blocks_.back().get();
  left_ = bytes;
  capacity_ += bytes;
}

void* TextStore::allocate(size_t bytes, size_t align) {
  size_t pad = (align - reinterpret_cast<uintptr_t>(next_) % align) % align;
  if (next_ == nullptr || pad + bytes > left_) {
    // Each new block at least doubles what is held, so a store that grows
    // one text at a time allocates a logarithmic number of times.
    reserve(std::max({bytes + align, kSmallestBlock, capacity_}));
    pad = (align - reinterpret_cast<uintptr_t>(next_) % align) % align;
  }
  std::byte* at = next_ + pad;
  next_ = at + bytes;
  left_ -= pad + bytes;
  return at;
}

std::string_view TextStore::keep(std::string_view text) {
  if (text.empty()) return {};
  char* at = static_cast<char*>(allocate(text.size(), 1));
  std::memcpy(at, text.data(), text.size());
  return {at, text.size()};
}

std::span<const std::string_view> TextStore::keepList(std::span<const std::string_view> views) {
  if (views.empty()) return {};
  void* at = allocate(views.size_bytes(), alignof(std::string_view));
  auto* list = static_cast<std::string_view*>(at);
  std::uninitialized_copy(views.begin(), views.end(), list);
  return {list, views.size()};
}

void TextStore::take(TextStore&& other) {
  // This store's current block keeps serving; the other's blocks are only held.
  for (auto& b : other.blocks_) blocks_.push_back(std::move(b));
  capacity_ += other.capacity_;
  other.blocks_.clear();
  other.next_ = nullptr;
  other.left_ = 0;
  other.capacity_ = 0;
}

}  // namespace c2
