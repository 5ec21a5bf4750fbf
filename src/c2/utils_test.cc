/*
 * Feeds FixSlashes runs of one to five backslashes, alone and inside text, and compares the
 * rewritten strings.
 */
#include "c2/utils.h"

#include <gtest/gtest.h>

namespace c2 {
namespace {

TEST(FixSlashes, OddRunsGainOneEvenRunsStay) {
  struct Case {
    std::string in, want;
  };
  // C++ escaping halves what is seen; the last row passes its length because it contains a NUL.
  const Case cases[] = {
      {"", ""},
      {"no slashes", "no slashes"},
      {"\\", "\\\\"},
      {"\\\\", "\\\\"},
      {"\\\\\\", "\\\\\\\\"},
      {"\\\\\\\\", "\\\\\\\\"},
      {"\\\\\\\\\\", "\\\\\\\\\\\\"},
      {"server \"SQL01\\PROD\" {}", "server \"SQL01\\\\PROD\" {}"},
      {"a\\b\\\\c\\\\\\d", "a\\\\b\\\\c\\\\\\\\d"},
      {std::string("\0\\\xff", 3), std::string("\0\\\\\xff", 4)},
  };
  for (const auto& c : cases) EXPECT_EQ(FixSlashes(c.in), c.want) << c.in;
}

}  // namespace
}  // namespace c2
