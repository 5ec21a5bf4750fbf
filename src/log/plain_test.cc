/*
 * Writes through each of the plain logger's calls into a string stream with a fixed clock, and
 * compares the whole output.
 */
#include "log/plain.h"

#include <gtest/gtest.h>

#include <sstream>

namespace logging {
namespace {

// The 600 nanoseconds, the offset and the zone must leave no trace in the expected lines, as the
// plain stamp stops at whole seconds.
LocalTime fixedTime() { return LocalTime{2024, 1, 2, 3, 4, 5, 600, -18000, "EST"}; }

TEST(PlainLog, Lines) {
  struct Case {
    std::function<void(PlainLogger&)> write;
    std::string want;
  };
  const std::string path = "C:\\tarnwick\\config";
  // In the 'config' case two blanks follow the colon: one ends the first value, the other comes
  // from the join.
  const Case cases[] = {
      {[](PlainLogger& l) { l.print("hclexport.exe..."); }, "2024/01/02 03:04:05 hclexport.exe...\n"},
      {[](PlainLogger& l) { l.print("fqdn: db01\n"); }, "2024/01/02 03:04:05 fqdn: db01\n"},
      {[](PlainLogger& l) { l.print(""); }, "2024/01/02 03:04:05 \n"},
      {[](PlainLogger& l) { l.print("two\n\n"); }, "2024/01/02 03:04:05 two\n\n"},
      {[&](PlainLogger& l) { l.println("'config' path: ", path); },
       "2024/01/02 03:04:05 'config' path:  C:\\tarnwick\\config\n"},
      {[](PlainLogger& l) { l.println("AG names:", 2); }, "2024/01/02 03:04:05 AG names: 2\n"},
      {[](PlainLogger& l) {
         l.printf("auth: '%s';  encrypt: '%s';  interface: '%s';  version: %d", "KERBEROS", "FALSE", "ODBC",
                  int64_t{1946157060});
       },
       "2024/01/02 03:04:05 auth: 'KERBEROS';  encrypt: 'FALSE';  interface: 'ODBC';  version: "
       "1946157060\n"},
  };
  // A new stream and logger for each case keep its output apart from the others.
  for (const auto& c : cases) {
    std::ostringstream out;
    PlainLogger log(out, fixedTime);
    c.write(log);
    EXPECT_EQ(out.str(), c.want);
  }
}

}  // namespace
}  // namespace logging
