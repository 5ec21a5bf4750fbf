#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace c2 {

// Where the texts of many records live: each text is copied once into a
// large block and the records hold views of it. Blocks never move, so a view
// stays valid as long as the store, or the store its blocks were moved into,
// lives.
class TextStore {
 public:
  TextStore() = default;
  // A moved-from store is empty: the blocks and the room left in them go
  // with the move, so it can never write into blocks it no longer owns.
  TextStore(TextStore&& other) noexcept { *this = std::move(other); }
  TextStore& operator=(TextStore&& other) noexcept;
  TextStore(const TextStore&) = delete;
  TextStore& operator=(const TextStore&) = delete;

  // Makes room for about `bytes` more in one block, so that a caller who
  // knows what it will keep allocates once.
  void reserve(size_t bytes);

  std::string_view keep(std::string_view text) {
    if (text.empty()) return {};
    if (text.size() > left_) grow(text.size());
    char* at = reinterpret_cast<char*>(next_);
    std::memcpy(at, text.data(), text.size());
    next_ += text.size();
    left_ -= text.size();
    return {at, text.size()};
  }

  // Keeps a list of views (not the texts they show, which must be kept
  // already).
  std::span<const std::string_view> keepList(std::span<const std::string_view> views);

  // Takes over every block of `other`; views into them stay valid.
  void take(TextStore&& other);

 private:
  // A new block with room for at least `bytes`.
  void grow(size_t bytes);

  std::vector<std::unique_ptr<std::byte[]>> blocks_;
  std::byte* next_ = nullptr;
  size_t left_ = 0;
  size_t lastBlock_ = 0;  // the size of the last block this store made
};

}  // namespace c2
