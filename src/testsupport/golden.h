#pragma once

#include <string>
#include <string_view>

// Golden files: expected outputs kept beside the tests that compare with
// them. Run with TW_UPDATE_TESTDATA=1, a test rewrites them from what it
// made; such a run always fails at its end, listing the files it changed,
// so that it can never pass as a test run and every rewrite gets reviewed.
namespace testsupport {

// Whether this run rewrites golden files (TW_UPDATE_TESTDATA is "1").
bool updatingGoldenFiles();

// In an update run: writes `made` to `path` unless the file already holds
// exactly that, and notes the path for the list at the run's end. In any
// other run: does nothing.
void updateGoldenFile(const std::string& path, std::string_view made);

}  // namespace testsupport
