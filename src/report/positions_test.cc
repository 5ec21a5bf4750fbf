#include "report/positions.h"

#include <gtest/gtest.h>

#include "c2/utils.h"

namespace report {
namespace {

// Every offset of the rewritten text maps back to the byte that holds the
// same character on disk (or into the run it was added to).
TEST(FilePositions, OffsetsAfterTheRewriteMapBack) {
  const std::string disk = "a\\b \\\\c \\\\\\d\n\\";
  const std::string fixed = c2::FixSlashes(disk);
  ASSERT_EQ(fixed, "a\\\\b \\\\c \\\\\\\\d\n\\\\");
  FilePositions p(disk);
  for (uint32_t i = 0; i < fixed.size(); ++i) {
    uint32_t o = p.original(i);
    ASSERT_LE(o, disk.size());
    if (fixed[i] != '\\') {
      EXPECT_EQ(disk[o], fixed[i]) << i;
    }
  }
  EXPECT_EQ(p.original(static_cast<uint32_t>(fixed.size())), disk.size());
  EXPECT_EQ(p.original(1000), disk.size());
}

TEST(FilePositions, ColumnsInGraphemesAndCodePoints) {
  // "e" and a combining acute accent are one grapheme and two code points;
  // a flag is one grapheme of two code points.
  const std::string disk = "x\ne\xCC\x81\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7z\r\nw";
  FilePositions p(disk);
  const uint32_t z = static_cast<uint32_t>(disk.find('z'));
  EXPECT_EQ(p.position(z), (Position{2, 3, 5}));
  EXPECT_EQ(p.position(0), (Position{1, 1, 1}));
  EXPECT_EQ(p.position(2), (Position{2, 1, 1}));
  EXPECT_EQ(p.position(static_cast<uint32_t>(disk.size())), (Position{3, 2, 2}));
  EXPECT_EQ(p.region(z, z + 1), (Region{{2, 3, 5}, {2, 4, 6}}));
}

// A byte-order mark is not a column: line 1 counts from after it, in
// graphemes and code points alike; later lines are as they were.
TEST(FilePositions, AByteOrderMarkIsNoColumn) {
  struct Case {
    std::string disk;
    uint32_t at;
    Position want;
  };
  const std::string bom = "\xEF\xBB\xBF";
  const Case cases[] = {
      {bom + "server \"a\" {}\n", 3, {1, 1, 1}},
      {bom + "server \"a\" {}\n", 10, {1, 8, 8}},
      {bom + "e\xCC\x81 x\n", 7, {1, 3, 4}},
      {bom + "a\nserver \"a\" {}\n", 12, {2, 8, 8}},
      {bom, 0, {1, 1, 1}},
      {"server \"a\" {}\n", 7, {1, 8, 8}},
      {"x" + bom + "y", 4, {1, 3, 3}},  // a mark later in the line is no byte-order mark
  };
  for (const auto& c : cases) {
    FilePositions p(c.disk);
    EXPECT_EQ(p.position(c.at), c.want) << c.disk << " at " << c.at;
  }
}

}  // namespace
}  // namespace report
