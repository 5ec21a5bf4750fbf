#pragma once

#include <string>

#include "base/result.h"
#include "platform/file_bytes.h"

// The two forms of a whole-file read (FileSystem::readFile and readFileInto)
// over one read loop of a system, `readWhole(path, grow)`: it reads into the
// room that grow(n, kept) gives (n bytes in all, the first `kept` read so far
// kept in front) and returns how many bytes it read.
namespace platform::whole {

template <class ReadWhole>
base::Result<std::string> asString(const std::string& path, const ReadWhole& readWhole) {
  std::string out;
  // A std::string's room is zero-filled as it grows; FileBytes' is not.
  auto size = readWhole(path, [&out](size_t bytes, size_t) {
    out.resize(bytes);
    return out.data();
  });
  if (!size) return base::Fail(std::move(size).error());
  out.resize(*size);
  return out;
}

template <class ReadWhole>
base::Status into(const std::string& path, FileBytes& bytes, const ReadWhole& readWhole) {
  auto size = readWhole(path, [&bytes](size_t room, size_t kept) {
    bytes.setSize(kept);
    return bytes.reserve(room);
  });
  if (!size) return base::Fail(std::move(size).error());
  bytes.setSize(*size);
  return base::Status::Ok();
}

}  // namespace platform::whole
