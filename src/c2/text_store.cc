#include "c2/text_store.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

namespace c2 {

namespace {

// A store that was told nothing grows in blocks of this size at first, each
// twice the one before, up to the largest; a block that must hold more
// is as large as that.
constexpr size_t kSmallestBlock = 4096;
constexpr size_t kLargestBlock = size_t{1} << 20;

}  // namespace

void TextStore::reserve(size_t bytes) {
  if (bytes <= left_) return;
  blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(bytes));
  next_ = blocks_.back().get();
  left_ = bytes;
  lastBlock_ = bytes;
}

void TextStore::grow(size_t bytes) {
  reserve(std::max(bytes, std::clamp(2 * lastBlock_, kSmallestBlock, kLargestBlock)));
}

std::span<const std::string_view> TextStore::keepList(std::span<const std::string_view> views) {
  if (views.empty()) return {};
  constexpr size_t kAlign = alignof(std::string_view);
  const size_t pad = (kAlign - reinterpret_cast<uintptr_t>(next_) % kAlign) % kAlign;
  if (next_ == nullptr || pad + views.size_bytes() > left_) grow(views.size_bytes() + kAlign);
  void* at = next_ + (kAlign - reinterpret_cast<uintptr_t>(next_) % kAlign) % kAlign;
  left_ -= static_cast<size_t>(static_cast<std::byte*>(at) - next_) + views.size_bytes();
  next_ = static_cast<std::byte*>(at) + views.size_bytes();
  auto* list = static_cast<std::string_view*>(at);
  std::uninitialized_copy(views.begin(), views.end(), list);
  return {list, views.size()};
}

TextStore& TextStore::operator=(TextStore&& other) noexcept {
  if (this == &other) return *this;
  blocks_ = std::move(other.blocks_);
  other.blocks_.clear();
  next_ = std::exchange(other.next_, nullptr);
  left_ = std::exchange(other.left_, 0);
  lastBlock_ = std::exchange(other.lastBlock_, 0);
  return *this;
}

void TextStore::take(TextStore&& other) {
  // This store's current block keeps serving; the other's blocks are only held.
  for (auto& b : other.blocks_) blocks_.push_back(std::move(b));
  other.blocks_.clear();
  other.next_ = nullptr;
  other.left_ = 0;
}

}  // namespace c2
