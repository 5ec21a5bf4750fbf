/*
 * Turns file system entries into the records the watcher stores and compares.
 */
#include "watch/facts.h"

namespace watch {

FileFacts factsOf(const platform::FileInfo& info) {
  FileFacts f;
  f.name = info.name;
  f.size = info.size;
  f.mtimeNs = info.mtimeNs;
  // A plain 0755 folder becomes 0x800001ED: bit 31 joins the permission bits.
  f.mode = info.mode | (info.isDir ? kModeDir : 0u) | (info.isSymlink ? kModeSymlink : 0u);
  f.isDir = info.isDir;
  return f;
}

bool sameFacts(const FileFacts& a, const FileFacts& b) {
  return a.mtimeNs == b.mtimeNs && a.size == b.size && a.mode == b.mode && a.isDir == b.isDir;
}

}  // namespace watch
