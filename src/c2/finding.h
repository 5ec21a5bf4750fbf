#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "hcl/pos.h"

namespace c2 {

// A place in one of a load's files: the index into Load::files and a byte
// span of that file's bytes after FixSlashes.
struct Where {
  size_t file = 0;
  hcl::Span span;
  bool operator==(const Where&) const = default;
};

// What a finding of a lint pass is about, in the order the reports list
// their rules. A load's own findings are about keys and availability
// groups; the others are about its files and folders (Load::failures,
// Load::unlisted).
enum class Rule { Read, Decode, InvalidKey, DuplicateKey, DuplicateAGName, UnlistedFolder };

// An invalid or duplicate key or a duplicate availability group, as a load
// finds it.
struct Finding {
  Rule rule = Rule::InvalidKey;
  std::string text;  // as the text log prints it: "duplicate key: 's1'"
  Where at;          // the key as written (or the block's label), or the ag_name block
  // For a duplicate, the block whose entry was kept. Only a collecting load
  // looks for it, as that takes a note of every entry's place.
  std::optional<Where> first;
};

}  // namespace c2
