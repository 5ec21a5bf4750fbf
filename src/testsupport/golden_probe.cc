// A test program in the shape of a golden-file suite, for golden_test: it
// makes "made\n", offers it to the golden file named by GOLDEN_PROBE_FILE
// and compares the file with it, as a language suite does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "testsupport/golden.h"

namespace {

TEST(GoldenProbe, MadeMatchesTheGoldenFile) {
  const char* path = std::getenv("GOLDEN_PROBE_FILE");
  ASSERT_NE(path, nullptr);
  const std::string made = "made\n";
  testsupport::updateGoldenFile(path, made);
  std::ifstream in(path, std::ios::binary);
  std::stringstream golden;
  golden << in.rdbuf();
  EXPECT_EQ(made, golden.str());
}

}  // namespace
