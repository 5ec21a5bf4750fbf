/*
 * Rewrites golden files in an update run and makes that run fail at its end. updateGoldenFile
 * notes each path it writes in a list guarded by mu; a global googletest environment, registered
 * during static initialization, reports that list after the last test.
 */
#include "testsupport/golden.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

namespace testsupport {

namespace {

std::mutex mu;
// A static inside the function is made at first use, so it does not depend on the order of static
// initialization. Callers hold mu.
std::vector<std::string>& changed() {
  static std::vector<std::string> paths;
  return paths;
}

// Fails an update run once every test has run.
class UpdateRunFails : public testing::Environment {
 public:
  void TearDown() override {
    if (!updatingGoldenFiles()) return;
    std::lock_guard<std::mutex> lock(mu);
    if (changed().empty()) {
      ADD_FAILURE() << "TW_UPDATE_TESTDATA=1: no golden file needed rewriting; run the tests without the variable";
      return;
    }
    std::string list;
    for (const auto& path : changed()) list += "\n  " + path;
    ADD_FAILURE() << "TW_UPDATE_TESTDATA=1 rewrote " << changed().size()
                  << " golden file(s); review them, then run the tests without the variable:" << list;
  }
};

// Registered by linking this file: a test that can update golden files
// calls updateGoldenFile, which lives here.
[[maybe_unused]] const testing::Environment* const kUpdateRunFails =
    testing::AddGlobalTestEnvironment(new UpdateRunFails);

// Compares byte for byte, without newline translation. A file that cannot be opened counts as
// different, so a missing one gets written.
bool holds(const std::string& path, std::string_view text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str() == text;
}

}  // namespace

bool updatingGoldenFiles() {
  const char* update = std::getenv("TW_UPDATE_TESTDATA");
  return update != nullptr && std::string_view(update) == "1";
}

void updateGoldenFile(const std::string& path, std::string_view made) {
  if (!updatingGoldenFiles() || holds(path, made)) return;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(made.data(), static_cast<std::streamsize>(made.size()));
  // Closing flushes the buffer, so a late write error shows in the check that follows.
  out.close();
  EXPECT_TRUE(out.good()) << "TW_UPDATE_TESTDATA=1: could not write " << path;
  std::lock_guard<std::mutex> lock(mu);
  changed().push_back(path);
}

}  // namespace testsupport
