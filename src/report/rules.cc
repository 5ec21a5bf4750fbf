/*
 * Keeps the table of lint rules and builds the short texts that reports share. A rule's enum value
 * is its index in the table, which a compile-time check enforces, so ruleId needs no search.
 */
#include "report/report.h"

namespace report {

namespace {

// The one place where a rule's id is spelled.
constexpr RuleInfo kRules[] = {
    {c2::Rule::Read, "read", "A configuration file or folder could not be read."},
    {c2::Rule::Decode, "decode", "A configuration file could not be decoded."},
    {c2::Rule::InvalidKey, "invalid-key", "A server block's key is not a valid key."},
    {c2::Rule::DuplicateKey, "duplicate-key", "A server key is defined more than once."},
    {c2::Rule::DuplicateAGName, "duplicate-ag-name", "An availability-group name is defined more than once."},
    {c2::Rule::UnlistedFolder, "unlisted-folder", "A folder below the linted folder could not be listed."},
};

constexpr bool indexedByRule() {
  for (size_t i = 0; i < std::size(kRules); ++i)
    if (static_cast<size_t>(kRules[i].rule) != i) return false;
  // UnlistedFolder, value 5, must stay the last enumerator: the table's size is compared with 5 +
  // 1.
  return std::size(kRules) == static_cast<size_t>(c2::Rule::UnlistedFolder) + 1;
}
static_assert(indexedByRule(), "kRules holds every rule, in the order of c2::Rule");

}  // namespace

std::span<const RuleInfo> rules() { return kRules; }

// Indexes without a range check, so the argument must be one of the enumerators.
std::string_view ruleId(c2::Rule rule) { return kRules[static_cast<size_t>(rule)].id; }

std::string_view severityName(Severity s) { return s == Severity::Warning ? "warning" : "error"; }

// Counts of 3, 1 and 2 give "instances: 3  ag: 1  (files: 2)".
std::string countsLine(const Counts& c) {
  return "instances: " + std::to_string(c.instances) + "  ag: " + std::to_string(c.ag) +
         "  (files: " + std::to_string(c.files) + ")";
}

}  // namespace report
