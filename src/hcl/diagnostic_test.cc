/*
 * Checks how byte offsets become lines and columns in a diagnostic's text, and how several
 * diagnostics are summed up.
 */
#include "hcl/diagnostic.h"

#include <gtest/gtest.h>

namespace hcl {
namespace {

TEST(Diagnostics, ReportText) {
  Source src("/x/servers/a.hcl",
             "ag_name {}\n\nx = \"\xC3\xA9\xCC\x81"
             "b\"\n");
  Diagnostics one;
  // An empty range at offset 8 still prints both ends, as columns 9-9.
  one.error(src.range(8, 8), "Missing required argument",
            "The argument \"display_name\" is required, but no definition was found.");
  EXPECT_EQ(one.text(),
            "/x/servers/a.hcl:1,9-9: Missing required argument; The argument \"display_name\" is "
            "required, but no definition was found.");
  Diagnostics three = one;
  three.error(src.range(0, 14), "S", "D");
  three.error(src.range(16, 22), "S", "D");
  EXPECT_EQ(three[1].text(), "/x/servers/a.hcl:1,1-3,3: S; D");
  // The accented e with a combining mark is one column.
  EXPECT_EQ(three[2].text(), "/x/servers/a.hcl:3,5-8: S; D");
  EXPECT_EQ(three.text(), one.text() + ", and 2 other diagnostic(s)");
}

}  // namespace
}  // namespace hcl
