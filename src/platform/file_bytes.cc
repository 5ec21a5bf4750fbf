/*
 * Keeps one heap block for reuse, replacing it only when a request exceeds its capacity.
 */
#include "platform/file_bytes.h"

#include <algorithm>
#include <cstring>

namespace platform {

char* FileBytes::reserve(size_t bytes) {
  if (bytes <= capacity_) return data_.get();
  if (beforeGrowth_) beforeGrowth_(bytes);
  auto room = std::make_unique_for_overwrite<char[]>(bytes);
  // Bytes past size_ are not carried over; setSize must come first to keep them.
  if (size_ > 0) std::memcpy(room.get(), data_.get(), size_);
  data_ = std::move(room);
  capacity_ = bytes;
  return data_.get();
}

void FileBytes::setSize(size_t bytes) { size_ = std::min(bytes, capacity_); }

void FileBytes::release() {
  data_.reset();
  size_ = 0;
  capacity_ = 0;
}

}  // namespace platform
