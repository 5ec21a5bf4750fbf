/*
 * Copies folder trees between disk and an in-memory map, byte for byte in both directions.
 */
#include "hardening/tree.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace hardening {

namespace stdfs = std::filesystem;

namespace {

std::string slurp(const stdfs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

Tree readTree(const std::string& root) {
  Tree tree;
  for (const auto& e : stdfs::recursive_directory_iterator(root)) {
    // Folders get no entry, so an empty one goes unnoticed; generic_string() keeps "/" in keys on
    // Windows too.
    if (e.is_regular_file()) tree[stdfs::relative(e.path(), root).generic_string()] = slurp(e.path());
  }
  return tree;
}

void writeTree(const std::string& root, const Tree& tree) {
  for (const auto& [rel, bytes] : tree) {
    const stdfs::path p = stdfs::path(root) / rel;
    // ofstream creates no folders, so the parent must exist first; one already there is no error.
    stdfs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
}

std::string sourceFile(const std::string& rel) { return slurp(stdfs::path(TW_SOURCE_DIR) / rel); }

}  // namespace hardening
