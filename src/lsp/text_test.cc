/*
 * Checks position conversion against one short text whose characters differ in length between the
 * encodings, then the conversion between file URIs and paths. The parameterized cases cover valid
 * places in both directions, and the plain tests cover refused positions, report columns and URIs.
 */
#include "lsp/text.h"

#include <gtest/gtest.h>

#include "lsp/uri.h"
#include "platform/fs.h"

namespace lsp {
namespace {

// A tab, "e" with a combining acute accent, a character outside the Basic
// Multilingual Plane, then a second line.
const std::string kText = "\te\xCC\x81\xF0\x9F\x98\x80x\ny";

// One spot in kText, as a byte offset and as each encoding counts it. The emoji fills bytes 4 to
// 7, so offset 8 is character 8 in UTF-8, 5 in UTF-16 and 4 in UTF-32.
struct Place {
  const char* name;
  size_t offset;
  Pos utf8, utf16, utf32;
};

class Places : public ::testing::TestWithParam<Place> {};

TEST_P(Places, CountEachEncodingsUnits) {
  const Place& p = GetParam();
  // The first element has to name the pair type, since the bare braces after it give the compiler
  // nothing to deduce from.
  for (auto [e, pos] : {std::pair{Encoding::Utf8, p.utf8}, {Encoding::Utf16, p.utf16}, {Encoding::Utf32, p.utf32}}) {
    SCOPED_TRACE(std::string(encodingName(e)));
    EXPECT_EQ(positionOf(kText, p.offset, e), pos);
    EXPECT_EQ(offsetOf(kText, pos, e), p.offset);
  }
}

INSTANTIATE_TEST_SUITE_P(Text, Places,
                         ::testing::Values(Place{"Start", 0, {0, 0}, {0, 0}, {0, 0}},
                                           Place{"AfterTab", 1, {0, 1}, {0, 1}, {0, 1}},
                                           Place{"AfterCombiningMark", 4, {0, 4}, {0, 3}, {0, 3}},
                                           Place{"AfterAstralCharacter", 8, {0, 8}, {0, 5}, {0, 4}},
                                           Place{"LineEnd", 9, {0, 9}, {0, 6}, {0, 5}},
                                           Place{"SecondLine", 10, {1, 0}, {1, 0}, {1, 0}},
                                           Place{"End", 11, {1, 1}, {1, 1}, {1, 1}}),
                         [](const ::testing::TestParamInfo<Place>& info) { return std::string(info.param.name); });

TEST(Text, RefusesPositionsOutsideTheTextOrInsideACharacter) {
  EXPECT_EQ(offsetOf(kText, {0, 7}, Encoding::Utf16), std::nullopt);  // past the first line's end
  EXPECT_EQ(offsetOf(kText, {2, 0}, Encoding::Utf16), std::nullopt);  // past the last line
  EXPECT_EQ(offsetOf(kText, {0, 4}, Encoding::Utf16), std::nullopt);  // between surrogates
  EXPECT_EQ(offsetOf(kText, {0, 5}, Encoding::Utf8), std::nullopt);   // inside a UTF-8 sequence
}

TEST(Text, ConvertsCodePointColumns) {
  // Four code points precede column 5: tab, e, accent and emoji, which make 1 + 1 + 1 + 2 = 5
  // UTF-16 units.
  EXPECT_EQ(fromCodePoints(kText, 1, 5, Encoding::Utf16), (Pos{0, 5}));
  EXPECT_EQ(fromCodePoints(kText, 1, 5, Encoding::Utf8), (Pos{0, 8}));
  EXPECT_EQ(fromCodePoints(kText, 1, 99, Encoding::Utf32), (Pos{0, 5}));  // held at the line's end
  EXPECT_EQ(fromCodePoints(kText, 2, 2, Encoding::Utf32), (Pos{1, 1}));
}

TEST(Uri, TurnsFileUrisIntoPathsAndBack) {
  // Drive letters and backslashes apply only where the separator is a backslash, so that branch
  // returns before the other expectations.
  if (platform::separator() == '\\') {
    EXPECT_EQ(pathOf("file:///c:/a%20b/x.hcl"), "c:\\a b\\x.hcl");
    EXPECT_EQ(uriOf("c:\\a b\\x.hcl"), "file:///c:/a%20b/x.hcl");
    return;
  }
  EXPECT_EQ(pathOf("file:///srv/a%20b/%C3%A9.hcl"), "/srv/a b/\xC3\xA9.hcl");
  // The host is dropped and only the path is kept.
  EXPECT_EQ(pathOf("file://host/srv/x.hcl"), "/srv/x.hcl");
  EXPECT_EQ(pathOf("untitled:Untitled-1"), std::nullopt);
  // An unescaped # would start a URI fragment and cut the path short.
  EXPECT_EQ(uriOf("/srv/a b/\xC3\xA9#.hcl"), "file:///srv/a%20b/%C3%A9%23.hcl");
}

}  // namespace
}  // namespace lsp
