/*
 * Compares unifiedDiff's whole output, byte for byte, with a table of texts before and after. The
 * rows fix where a hunk starts, ends and merges with the next, how its ranges are written, and
 * what follows a last line without a line break.
 */
#include "fmt/diff.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hclfmt {
namespace {

struct Case {
  const char* name;
  std::string before;
  std::string after;
  std::string want;
};

// Both ends are included: numbered(2, 4) gives "l2\nl3\nl4\n".
std::string numbered(int from, int to) {
  std::string s;
  for (int i = from; i <= to; ++i) s += "l" + std::to_string(i) + "\n";
  return s;
}

const std::vector<Case> kCases = {
    {"equal texts give nothing", "a = 1\n", "a = 1\n", ""},
    {"one changed line", "a=1\n", "a = 1\n", "--- a/f.hcl\n+++ b/f.hcl\n@@ -1 +1 @@\n-a=1\n+a = 1\n"},
    {"context of three lines on each side", numbered(1, 4) + "x=1\n" + numbered(6, 10),
     numbered(1, 4) + "x = 1\n" + numbered(6, 10),
     "--- a/f.hcl\n+++ b/f.hcl\n@@ -2,7 +2,7 @@\n l2\n l3\n l4\n-x=1\n+x = 1\n l6\n l7\n l8\n"},
    {"changed lines together: removals then additions", "a=1\nb=2\nc\n", "a = 1\nb = 2\nc\n",
     "--- a/f.hcl\n+++ b/f.hcl\n@@ -1,3 +1,3 @@\n-a=1\n-b=2\n+a = 1\n+b = 2\n c\n"},
    {"six unchanged lines between changes: one hunk", "x=1\n" + numbered(2, 7) + "y=1\n",
     "x = 1\n" + numbered(2, 7) + "y = 1\n",
     "--- a/f.hcl\n+++ b/f.hcl\n@@ -1,8 +1,8 @@\n-x=1\n+x = 1\n l2\n l3\n l4\n l5\n l6\n l7\n-y=1\n+y = 1\n"},
    {"seven unchanged lines between changes: two hunks", "x=1\n" + numbered(2, 8) + "y=1\n",
     "x = 1\n" + numbered(2, 8) + "y = 1\n",
     "--- a/f.hcl\n+++ b/f.hcl\n@@ -1,4 +1,4 @@\n-x=1\n+x = 1\n l2\n l3\n l4\n@@ -6,4 +6,4 @@\n l6\n l7\n l8\n-y=1\n+y "
     "= 1\n"},
    {"last line without a line break", "a = 1\nb=2", "a = 1\nb = 2",
     "--- a/f.hcl\n+++ b/f.hcl\n@@ -1,2 +1,2 @@\n a = 1\n-b=2\n\\ No newline at end of file\n+b = 2\n\\ No newline at "
     "end of file\n"},
    {"CRLF lines kept whole", "a=1\r\nb = 2\r\n", "a = 1\r\nb = 2\r\n",
     "--- a/f.hcl\n+++ b/f.hcl\n@@ -1,2 +1,2 @@\n-a=1\r\n+a = 1\r\n b = 2\r\n"},
};

TEST(UnifiedDiff, Cases) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(unifiedDiff("f.hcl", c.before, c.after), c.want);
  }
}

}  // namespace
}  // namespace hclfmt
