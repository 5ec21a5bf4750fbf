/*
 * Looks up a level's name, tag and colour in one table indexed by the level's number, so the rows
 * must stay in the order of the enum.
 */
#include "log/level.h"

namespace logging {

namespace {
struct LevelFacts {
  std::string_view name;
  std::string_view tag;
  int colour;
};

constexpr LevelFacts kLevels[] = {
    {"panic", "PANI", 31}, {"fatal", "FATA", 31}, {"error", "ERRO", 31}, {"warning", "WARN", 33},
    {"info", "INFO", 36},  {"debug", "DEBU", 37}, {"trace", "TRAC", 37},
};
constexpr LevelFacts kUnknown{"unknown", "UNKN", 37};

const LevelFacts& facts(Level level) {
  auto i = static_cast<int>(level);
  // A number cast from outside the enum, such as -1 or 7, gets the fallback row instead of reading
  // beyond the table.
  if (i < 0 || i >= static_cast<int>(std::size(kLevels))) return kUnknown;
  return kLevels[i];
}
}  // namespace

std::string_view levelName(Level level) { return facts(level).name; }
std::string_view levelTag(Level level) { return facts(level).tag; }
int levelColour(Level level) { return facts(level).colour; }

}  // namespace logging
