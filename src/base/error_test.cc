/*
 * Checks how errors are worded and wrapped, and that a Result holds either a value or an error.
 */
#include "base/error.h"

#include <gtest/gtest.h>

#include "base/result.h"

namespace base {
namespace {

TEST(Error, WrapBuildsTheChainOutermostFirst) {
  Error e = Error("open /x/a.hcl: permission denied").wrap("os.readfile").wrap("readfile");
  EXPECT_EQ(e.text(), "readfile: os.readfile: open /x/a.hcl: permission denied");
  // message() stays the innermost text, however often the error is wrapped.
  EXPECT_EQ(e.message(), "open /x/a.hcl: permission denied");
}

TEST(Error, SystemErrorNamesOperationPathAndReason) {
  Error e = systemError("open", "/x/a.hcl", std::make_error_code(std::errc::no_such_file_or_directory));
  EXPECT_EQ(e.text(), "open /x/a.hcl: no such file or directory");
  EXPECT_TRUE(e.notFound());
  // Wrapping keeps the operation. It is not parsed from the text, so a plain Error that merely
  // begins with "open" has none.
  EXPECT_EQ(e.wrap("os.open").operation(), "open");
  EXPECT_EQ(Error("open /x/a.hcl: permission denied").operation(), "");
}

Result<int> half(int v) {
  if (v % 2 != 0) return Fail(Error("odd"));
  return v / 2;
}

TEST(Result, CarriesValueOrError) {
  auto a = half(4);
  ASSERT_TRUE(a.ok());
  EXPECT_EQ(*a, 2);
  auto b = half(3);
  ASSERT_FALSE(b.ok());
  EXPECT_EQ(b.error().text(), "odd");
}

}  // namespace
}  // namespace base
