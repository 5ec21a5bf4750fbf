#include "report/report.h"

namespace report {

const std::vector<Rule>& rules() {
  static const std::vector<Rule> kRules{
      {"read", "A configuration file or folder could not be read."},
      {"decode", "A configuration file could not be decoded."},
      {"invalid-key", "A server block's key is not a valid key."},
      {"duplicate-key", "A server key is defined more than once."},
      {"duplicate-ag-name", "An availability-group name is defined more than once."},
      {"unlisted-folder", "A folder below the linted folder could not be listed."},
  };
  return kRules;
}

std::string_view severityName(Severity s) { return s == Severity::Warning ? "warning" : "error"; }

}  // namespace report
