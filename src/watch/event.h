#pragma once

#include <string>
#include <string_view>

#include "watch/facts.h"

namespace watch {

enum class Op { Create, Write, Remove, Rename, Chmod, Move };

// "CREATE", "WRITE", "REMOVE", "RENAME", "CHMOD" or "MOVE".
std::string_view opName(Op op);

// One change found by a polling cycle.
struct Event {
  Op op = Op::Create;
  std::string path;     // the entry's absolute path (the new one for a rename or move)
  std::string oldPath;  // empty for a creation
  FileFacts facts;      // old facts for a removal, rename or move; new ones otherwise
};

// The line the linter logs for an event: `FILE "a.hcl" WRITE [/srv/a.hcl]`.
std::string eventText(const Event& e);

}  // namespace watch
