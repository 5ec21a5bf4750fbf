#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hcl/pos.h"
#include "report/report.h"

namespace report {

// Positions in one file as it is on disk, for byte offsets into the same
// file after the backslash rewrite (which is what the load's spans and the
// decoder's ranges count in). An offset inside a lengthened backslash run
// maps into that run.
class FilePositions {
 public:
  explicit FilePositions(std::string bytes);
  FilePositions(const FilePositions&) = delete;
  FilePositions& operator=(const FilePositions&) = delete;

  // The offset on disk for an offset after the rewrite, at most the size.
  uint32_t original(uint32_t rewritten) const;
  Position position(uint32_t rewritten) const;
  Region region(uint32_t start, uint32_t end) const;

 private:
  // An odd run of backslashes, which the rewrite made one longer.
  struct Run {
    uint32_t rewritten;  // where the run starts after the rewrite
    uint32_t original;   // and on disk
    uint32_t length;     // on disk
  };
  hcl::Source source_;  // owns the file's bytes
  std::vector<Run> runs_;
};

}  // namespace report
