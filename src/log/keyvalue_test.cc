/*
 * Checks whole key=value lines for chosen times, levels and messages, first through log() and then
 * through logf() with a list value.
 */
#include "log/keyvalue.h"

#include <gtest/gtest.h>

#include <sstream>

namespace logging {
namespace {

TEST(KeyValueLog, Lines) {
  // The offset of 3600 seconds shows as +01:00, and the 999 in the fraction field does not show at
  // all; the zero offset in the next value shows as Z.
  const LocalTime plusOne{2024, 1, 2, 15, 4, 5, 999, 3600, "CET"};
  const LocalTime utc{2024, 1, 2, 15, 4, 5, 0, 0, "UTC"};
  struct Case {
    LocalTime t;
    Level level;
    std::string message, want;
  };
  // The time is quoted because ':' is not a bare character. Debug and Trace rows expect no output,
  // as this logger's level is fixed at info.
  const Case cases[] = {
      {plusOne, Level::Error, "bad row in ag_names.csv: [CORP SalesAG]",
       R"(time="2024-01-02T15:04:05+01:00" level=error msg="bad row in ag_names.csv: [CORP SalesAG]")"
       "\n"},
      {utc, Level::Info, "ready",
       R"(time="2024-01-02T15:04:05Z" level=info msg=ready)"
       "\n"},
      {utc, Level::Warning, "a-b.c_d/e@f^g+h9",
       R"(time="2024-01-02T15:04:05Z" level=warning msg=a-b.c_d/e@f^g+h9)"
       "\n"},
      {utc, Level::Error, "csvfile.close: close x: \"bad\"\n",
       R"(time="2024-01-02T15:04:05Z" level=error msg="csvfile.close: close x: \"bad\"\n")"
       "\n"},
      {utc, Level::Error, "",
       R"(time="2024-01-02T15:04:05Z" level=error msg=)"
       "\n"},
      {utc, Level::Debug, "not shown", ""},
      {utc, Level::Trace, "not shown", ""},
  };
  for (const auto& c : cases) {
    std::ostringstream out;
    KeyValueLogger log(out, [&] { return c.t; });
    log.log(c.level, c.message);
    EXPECT_EQ(out.str(), c.want) << c.message;
  }
}

TEST(KeyValueLog, FormattedLine) {
  std::ostringstream out;
  KeyValueLogger log(out, [] { return LocalTime{2023, 12, 31, 23, 0, 1, 0, -7 * 3600, "MST"}; });
  // The list is filled in with its tab as is; the tab becomes \t only when the whole message is
  // quoted for the line.
  const std::vector<std::string> record{"LAB", "Test\tAG"};
  log.logf(Level::Error, "bad row in ag_names.csv: %+v", record);
  EXPECT_EQ(out.str(),
            "time=\"2023-12-31T23:00:01-07:00\" level=error msg=\"bad row in ag_names.csv: [LAB "
            "Test\\tAG]\"\n");
}

}  // namespace
}  // namespace logging
