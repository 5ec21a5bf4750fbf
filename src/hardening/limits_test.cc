// The readers at their documented limits (docs/limits.md): the deepest
// accepted input is read, one level more gives one clear error.
#include <gtest/gtest.h>

#include "c2/hcl_connections.h"
#include "flags/duration.h"
#include "settings/connections.h"

namespace hardening {
namespace {

std::string nestedHCL(int depth) {
  return "server \"a\" {\n  tags = " + std::string(depth, '[') + std::string(depth, ']') + "\n}\n";
}

std::string nestedJSON(int depth) {
  return R"({"servers": {"1": {"tags": )" + std::string(depth, '[') + std::string(depth, ']') + "}}}";
}

TEST(Limits, ConfigurationNesting) {
  struct Case {
    int depth;
    std::string error;
  };
  const Case cases[] = {
      // Evaluation goes 500 levels deep: the value is read (and refused
      // only for its type).
      {500, "x.hcl:2,10-11: Unsuitable value type; Unsuitable value: element 0: string required"},
      {501, "x.hcl:2,510-512: Expression too complex; This expression is nested too deeply to evaluate., "
            "and 1 other diagnostic(s)"},
      {999, "x.hcl:2,510-1508: Expression too complex; This expression is nested too deeply to evaluate., "
            "and 1 other diagnostic(s)"},
      // The block is one level: 999 brackets inside it reach the parser's 1000.
      {1000, "x.hcl:2,1009-1010: Nesting too deep; Blocks, brackets, parentheses and templates may be "
             "nested at most 1000 levels deep."},
  };
  for (const auto& c : cases) {
    auto got = c2::decodeFile("x.hcl", nestedHCL(c.depth));
    ASSERT_FALSE(got.ok()) << c.depth;
    EXPECT_EQ(got.error().text(), c.error) << c.depth;
  }
}

TEST(Limits, StoreNesting) {
  struct Case {
    int depth;
    std::string error;
  };
  const Case cases[] = {
      {997, "json: cannot decode an array into SQLServer.tags, which takes a string"},
      {998, "json: nesting deeper than 1000 levels"},
  };
  for (const auto& c : cases) {
    settings::Connections store;
    auto st = settings::decode(nestedJSON(c.depth), store);
    ASSERT_FALSE(st.ok()) << c.depth;
    EXPECT_EQ(st.error().text(), c.error) << c.depth;
  }
}

TEST(Limits, DurationRange) {
  struct Case {
    std::string text;
    std::string result;
  };
  const Case cases[] = {
      {"2562047h47m16.854775807s", "2562047h47m16.854775807s"},
      {"2562047h47m16.854775808s", "invalid duration \"2562047h47m16.854775808s\""},
  };
  for (const auto& c : cases) {
    auto d = flags::parseDuration(c.text);
    EXPECT_EQ(d.ok() ? flags::formatDuration(*d) : d.error().text(), c.result) << c.text;
  }
}

}  // namespace
}  // namespace hardening
