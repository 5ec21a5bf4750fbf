#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace bench {

// A realistic server configuration file: a defaults block, `servers` server
// blocks using every attribute, and a few ag_name blocks. Same seed, same text.
std::string configFile(size_t servers, uint64_t seed, size_t firstIndex = 0);

// Writes an estate of `files` configuration files holding `servers` server
// blocks in all, spread over nested folders below `root`.
void writeEstate(const std::string& root, size_t files, size_t servers, uint64_t seed);

}  // namespace bench
