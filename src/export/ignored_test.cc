/*
 * Runs a table of row sets through ignored2Map and formatMap and compares the collected text. Skip
 * messages and the finished map go into one string, so their order is checked as well.
 */
#include "export/ignored.h"

#include <gtest/gtest.h>

namespace hclexport {
namespace {

TEST(Ignored2Map, PrintsSkippedRowsAndTheMap) {
  struct Case {
    const char* name;
    std::vector<Record> rows;
    std::string printed;  // every message, each followed by a line feed
  };
  // Backslashes are escaped in these literals: four in the source are two in the text. A single
  // backslash comes back doubled, a pair stays a pair, and three become four, which makes a
  // separate key.
  const Case cases[] = {
      {"no rows", {}, "map[]\n"},
      {"two servers, one with two databases and one with none; a short row skipped",
       {{"x", "SQL02\\REPORTS", "Staging"}, {"x", "SQL02\\REPORTS", "Archive"}, {"x", "web03.corp.test"}, {"bad"}},
       "ERROR: skipped: [bad]\n"
       "map[SQL02\\\\REPORTS:[Staging Archive] web03.corp.test:[]]\n"},
      {"single and doubled backslash name one server",
       {{"1", "host\\inst", "a"}, {"2", "host\\\\inst", "b"}, {"3", "host\\\\\\inst"}},
       "map[host\\\\\\\\inst:[] host\\\\inst:[a b]]\n"},  // "\\" sorts before "i"
      {"two-field and three-field rows for one server keep the list; duplicates stay",
       {{"1", "s", "x"}, {"2", "s"}, {"3", "s", "x"}, {"4", "S"}},
       "map[S:[] s:[x x]]\n"},
      {"rows of 0, 1 and 4 fields are skipped",
       {{}, {"only"}, {"a", "b", "c", "d"}, {"a", "kept"}},
       "ERROR: skipped: []\n"
       "ERROR: skipped: [only]\n"
       "ERROR: skipped: [a b c d]\n"
       "map[kept:[]]\n"},
      {"keys in byte order, elements as they stand",
       {{"", "\xC3\xA9", "b c"}, {"", "Z", ""}, {"", "a"}, {"", "", "empty name"}},
       "map[:[empty name] Z:[] a:[] \xC3\xA9:[b c]]\n"},
  };
  for (const auto& c : cases) {
    std::string printed;
    const Print print = [&](std::string_view m) { printed.append(m).push_back('\n'); };
    const BackupMap bumap = ignored2Map(c.rows, print);
    // Appended after the call, so the map line follows each skip message in `printed`.
    printed += formatMap(bumap) + "\n";
    EXPECT_EQ(printed, c.printed) << c.name;
  }
}

}  // namespace
}  // namespace hclexport
