#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

namespace platform {

// The bytes of a file that a reader fills in place (FileSystem::readFileInto).
// Its room is never zero-filled, as the read writes it, and is kept from one
// read to the next: a buffer reused across the files of a folder grows to the
// largest of them once.
class FileBytes {
 public:
  FileBytes() = default;
  // `beforeGrowth` is told the size of new room before it is allocated, so
  // that a program may ready its heap for a large file.
  explicit FileBytes(std::function<void(size_t bytes)> beforeGrowth) : beforeGrowth_(std::move(beforeGrowth)) {}

  std::string_view view() const { return {data_.get(), size_}; }
  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }

  // Room for at least `bytes` in all; the first size() bytes stay. Returns
  // where the room begins.
  char* reserve(size_t bytes);
  // Marks the first `bytes` of the room (at most capacity()) as the content.
  void setSize(size_t bytes);
  // Gives the room back.
  void release();

 private:
  std::unique_ptr<char[]> data_;
  size_t size_ = 0;
  size_t capacity_ = 0;
  std::function<void(size_t bytes)> beforeGrowth_;
};

}  // namespace platform
