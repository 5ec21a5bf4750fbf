#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <span>
#include <vector>

#include "c2/finding.h"

namespace logging {
class Logger;
}

// What one lint pass found, in a form every machine-readable output is
// rendered from. Every text in it is valid UTF-8, except in the console's
// report (see consoleReport in build.h).
namespace report {

// A place in a file as it is on disk: line and column count from 1; the
// column in grapheme clusters, and beside it in code points.
struct Position {
  uint32_t line = 1;
  uint32_t column = 1;
  uint32_t codePointColumn = 1;
  bool operator==(const Position&) const = default;
};

// Start inclusive, end exclusive.
struct Region {
  Position start;
  Position end;
  bool operator==(const Region&) const = default;
};

struct Location {
  // Relative to the working directory when below it, else absolute; "/"
  // between names; empty when the finding is about no file.
  std::string file;
  std::optional<Region> region;
  std::string message;  // said of a related location
};

enum class Severity { Error, Warning };

struct Finding {
  c2::Rule rule = c2::Rule::Read;
  Severity severity = Severity::Error;
  std::string message;
  Location at;
  std::vector<Location> related;  // for a duplicate: where the kept one is
};

// The entries and files a pass loaded: all zero after a load that failed.
struct Counts {
  size_t instances = 0;
  size_t ag = 0;
  size_t files = 0;
};

struct Report {
  Counts counts;
  std::vector<std::string> files;  // every file found, relative as above
  std::vector<Finding> findings;
  // Set when the run stopped before any pass (the linted folder is missing
  // or is no folder): why. Only SARIF has a place for it.
  std::optional<std::string> stopped;
};

struct RuleInfo {
  c2::Rule rule;
  std::string_view id;  // as the reports name the rule: "duplicate-key"
  std::string_view description;
};

// Every rule a finding can name, in the order of c2::Rule.
std::span<const RuleInfo> rules();

std::string_view ruleId(c2::Rule rule);

std::string_view severityName(Severity s);

// "instances: 3  ag: 1  (files: 2)", as the text log and GitHub show the counts.
std::string countsLine(const Counts& c);

// The renderers: each gives the whole output of one pass.
std::string json(const Report& r);    // one line
std::string sarif(const Report& r);   // one line
std::string github(const Report& r);  // one line per finding, then the counts
// The text form, through the console log: each finding's message at its
// severity's level, then the counts line at info level.
void console(const Report& r, logging::Logger& log);

}  // namespace report
