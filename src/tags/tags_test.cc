#include "tags/tags.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tags {
namespace {

std::string joined(std::vector<std::string_view> texts) {
  SortUnique(texts);
  std::string out;
  for (std::string_view t : texts) out += "[" + std::string(t) + "]";
  return out;
}

TEST(SortUnique, AscendingByteOrderEachOnce) {
  const struct {
    std::vector<std::string_view> in;
    std::string want;
  } cases[] = {
      {{}, ""},
      {{"b", "a", "b", "a"}, "[a][b]"},
      // A prefix first; equal first bytes decided by the rest.
      {{"ab", "a", "abc", "aa"}, "[a][aa][ab][abc]"},
      // The empty text first; bytes above 0x7f after every ASCII byte.
      {{"z", "", "\xc3\xa9t\xc3\xa9", "Z", "", "0"}, "[][0][Z][z][\xc3\xa9t\xc3\xa9]"},
      {{"\xc3\xa9", "\xc3\xa0", "\xc3\xa9"}, "[\xc3\xa0][\xc3\xa9]"},
  };
  for (const auto& c : cases) EXPECT_EQ(joined(c.in), c.want);
}

}  // namespace
}  // namespace tags
