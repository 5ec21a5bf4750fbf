/*
 * Compares filled formats with their expected text, covering fitting verbs for the value kinds as
 * well as the markers for misfit, missing and left-over values and for a format that ends in "%".
 */
#include "log/format.h"

#include <gtest/gtest.h>

namespace logging {
namespace {

TEST(Format, FillsVerbsInOrder) {
  const std::vector<std::string> record{"CORP", "SalesAG"};
  const std::vector<std::string> empty;
  // wrap() puts its word in front, so the text reads "open: permission denied".
  const base::Error err = base::Error("permission denied").wrap("open");
  struct Case {
    std::string got, want;
  };
  // Each `got` is filled while the table is being built, so temporaries such as
  // std::string("servers") outlive the Arg that refers to them.
  const Case cases[] = {
      {format("instances: %d  ag: %d  (files: %d)", 2, size_t{1}, 3), "instances: 2  ag: 1  (files: 3)"},
      {format("linter: path: '%s', poll: %s", std::string("servers"), "1s"), "linter: path: 'servers', poll: 1s"},
      {format("%s %q %s [%s]", "FILE", "a \"b\".hcl", "WRITE", "/x/a.hcl"), R"(FILE "a \"b\".hcl" WRITE [/x/a.hcl])"},
      {format("bad row in ag_names.csv: %+v", record), "bad row in ag_names.csv: [CORP SalesAG]"},
      {format("%v|%v|%q", empty, -7, record), R"([]|-7|["CORP" "SalesAG"])"},
      {format("Failed to write to log, %v", err), "Failed to write to log, open: permission denied"},
      {format("100%% %t", true), "100% true"},
      {format("%d and %s", "text", 5), "%!d(string=text) and %!s(int=5)"},
      {format("%s %s %d", "one"), "one %!s(MISSING) %!d(MISSING)"},
      {format("only %s", "a", 2, "c"), "only a%!(EXTRA int=2, string=c)"},
      {format("trailing %"), "trailing %!(NOVERB)"},
      {format("no verbs"), "no verbs"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

}  // namespace
}  // namespace logging
