#pragma once

#include <string_view>

namespace logging {

// Levels from most to least severe; a line is written when its level's
// number is at most the logger's current level.
enum class Level : int { Panic = 0, Fatal, Error, Warning, Info, Debug, Trace };

// "panic" ... "trace"; "unknown" for a value outside the list.
std::string_view levelName(Level level);

// The name in upper case cut to four letters: "PANI" ... "TRAC".
std::string_view levelTag(Level level);

// The SGR colour code of the tag: 31 red, 33 yellow, 36 cyan, 37 white.
int levelColour(Level level);

}  // namespace logging
