/*
 * Renders an event as one line of text, with the name quoted and the path in brackets left as it
 * stands.
 */
#include "watch/event.h"

#include "base/quote.h"

namespace watch {

std::string_view opName(Op op) {
  switch (op) {
    case Op::Create: return "CREATE";
    case Op::Write: return "WRITE";
    case Op::Remove: return "REMOVE";
    case Op::Rename: return "RENAME";
    case Op::Chmod: return "CHMOD";
    case Op::Move: return "MOVE";
  }
  // Reached only by a value outside the enumerators.
  return "?";
}

std::string eventText(const Event& e) {
  std::string out = e.facts.isDir ? "DIRECTORY " : "FILE ";
  out += base::quote(e.facts.name);
  out += ' ';
  out += opName(e.op);
  out += " [";
  out += e.path;
  out += ']';
  return out;
}

}  // namespace watch
