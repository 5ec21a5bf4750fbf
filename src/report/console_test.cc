// The rules' ids as every report shows them, and the text form made from a
// load's console report: each finding's text as the load gave it, at its
// level, then the counts.
#include <gtest/gtest.h>

#include <sstream>

#include <nlohmann/json.hpp>

#include "log/console.h"
#include "report/build.h"
#include "report/report.h"

namespace report {
namespace {

TEST(Rules, EachRuleIsNamedByItsIdInEveryReport) {
  const std::pair<c2::Rule, std::string> kIds[] = {
      {c2::Rule::Read, "read"},
      {c2::Rule::Decode, "decode"},
      {c2::Rule::InvalidKey, "invalid-key"},
      {c2::Rule::DuplicateKey, "duplicate-key"},
      {c2::Rule::DuplicateAGName, "duplicate-ag-name"},
      {c2::Rule::UnlistedFolder, "unlisted-folder"},
  };
  ASSERT_EQ(rules().size(), std::size(kIds));
  for (const auto& [rule, id] : kIds) {
    EXPECT_EQ(ruleId(rule), id);
    Report r;
    r.findings.push_back({rule, Severity::Error, "m", {}, {}});
    EXPECT_EQ(nlohmann::json::parse(json(r))["findings"][0]["rule"], id);
    EXPECT_EQ(github(r), "::error title=" + id + "::m\n::notice title=counts::instances: 0  ag: 0  (files: 0)\n");
    auto log = nlohmann::json::parse(sarif(r))["runs"][0];
    EXPECT_EQ(log["results"][0]["ruleId"], id);
    EXPECT_EQ(log["tool"]["driver"]["rules"][log["results"][0]["ruleIndex"].get<size_t>()]["id"], id);
  }
}

logging::LocalTime nineThirty() {
  logging::LocalTime t;
  t.hour = 9;
  t.minute = 30;
  return t;
}

// The whole log line of a message that the log shows as `shown` (its line
// breaks and tabs are shown as they are, and nothing else is escaped).
std::string line(logging::Level level, const std::string& shown) {
  return logging::Logger::line(level, nineThirty(), shown, base::Controls::KeepLines);
}
constexpr logging::Level kInfo = logging::Level::Info;
constexpr logging::Level kWarning = logging::Level::Warning;
constexpr logging::Level kError = logging::Level::Error;

std::string logged(const Report& r) {
  std::ostringstream out, err;
  logging::Logger log(out, err, nineThirty);
  console(r, log);
  return out.str() + err.str();
}

TEST(ConsoleReport, EachFindingAsTheLoadGaveItThenTheCounts) {
  // A stray byte that is not a control stays as it is (a report would show
  // U+FFFD); only why a file could not be read or decoded keeps its line
  // breaks.
  c2::Load unlistedAndFound;
  unlistedAndFound.files = {"/s/a.hcl"};
  unlistedAndFound.unlisted = base::Error("findhclfiles: open /s/b\nc: permission denied");
  unlistedAndFound.findings = {{c2::Rule::InvalidKey, "invalid key: 'caf\xFF\n'", {}, {}},
                               {c2::Rule::DuplicateKey, "duplicate key: 's'", {}, {}}};
  c2::Load stopped;
  stopped.unlisted = base::Error("findhclfiles: open /s/b: permission denied");
  stopped.error = base::Error("/s/caf\xFF.hcl:1,1-2: Bad; first\n\tsecond");
  struct Case {
    const char* name;
    const c2::Load& load;
    std::string lines;
  };
  const Case cases[] = {
      {"a load that went on", unlistedAndFound,
       line(kError, "findhclfiles: open /s/b\\nc: permission denied") + line(kError, "invalid key: 'caf\xFF\\n'") +
           line(kError, "duplicate key: 's'") + line(kInfo, "instances: 0  ag: 0  (files: 1)")},
      {"a load that stopped", stopped,
       line(kError, "findhclfiles: open /s/b: permission denied") +
           line(kError, "/s/caf\xFF.hcl:1,1-2: Bad; first\n\tsecond") + line(kInfo, "instances: 0  ag: 0  (files: 0)")},
  };
  for (const auto& c : cases) EXPECT_EQ(logged(consoleReport(c.load)), c.lines) << c.name;
}

TEST(ConsoleReport, AWarningIsLoggedAtWarningLevel) {
  Report r;
  r.counts = {2, 1, 3};
  r.findings.push_back({c2::Rule::Decode, Severity::Warning, "a.hcl:1,1-2: Odd; x\ny", {}, {}});
  EXPECT_EQ(logged(r), line(kWarning, "a.hcl:1,1-2: Odd; x\ny") + line(kInfo, "instances: 2  ag: 1  (files: 3)"));
}

}  // namespace
}  // namespace report
