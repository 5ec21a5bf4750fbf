#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "platform/fs.h"

namespace watch {

// Mode bits that carry the entry type beside the permission bits, so a
// file replaced by a link or a folder of the same name shows a mode change.
inline constexpr uint32_t kModeDir = 1u << 31;
inline constexpr uint32_t kModeSymlink = 1u << 27;

// What the watcher records for one entry.
struct FileFacts {
  std::string name;  // base name
  uint64_t size = 0;
  int64_t mtimeNs = 0;  // compared exactly, at the file system's resolution
  uint32_t mode = 0;    // entry type and permission bits
  bool isDir = false;

  bool operator==(const FileFacts&) const = default;
};

FileFacts factsOf(const platform::FileInfo& info);

// Equal for pairing a removal with a creation: the name is not compared.
bool sameFacts(const FileFacts& a, const FileFacts& b);

// Absolute path of every recorded entry to its facts; no order.
using Snapshot = std::unordered_map<std::string, FileFacts>;

}  // namespace watch
