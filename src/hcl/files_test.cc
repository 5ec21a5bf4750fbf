// The language suite: every testdata/<area>/NAME.hcl is read twice, once
// whole and once handing its top-level blocks over one by one as they are
// parsed (hcl/testing/readings.h). Both readings must give the text in
// NAME.out: the syntax tree, the values and every diagnostic with its range.
// The parser's shortcut for plain blocks must not change the tree either.
// TW_UPDATE_TESTDATA=1 rewrites the .out files from the whole reading, for
// review before committing; such a run fails, listing the files it changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "hcl/testing/readings.h"
#include "testsupport/golden.h"

namespace hcl {
namespace {

namespace fs = std::filesystem;

const fs::path kRoot = fs::path(TW_SOURCE_DIR) / "src" / "hcl" / "testdata";

std::string readBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::vector<std::string> cases() {
  std::vector<std::string> out;
  // Listed before main runs: a missing folder gives no cases (SuiteIsThere
  // then fails) rather than an exception.
  std::error_code ec;
  for (const auto& entry : fs::recursive_directory_iterator(kRoot, ec)) {
    if (entry.is_regular_file() && entry.path().extension() == ".hcl")
      out.push_back(entry.path().lexically_relative(kRoot).generic_string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::string caseName(const testing::TestParamInfo<std::string>& info) {
  std::string name = info.param.substr(0, info.param.size() - 4);
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

class LanguageFile : public testing::TestWithParam<std::string> {};

TEST_P(LanguageFile, WholeAndStreamedGiveTheExpectedOutput) {
  const fs::path hcl = kRoot / GetParam();
  fs::path out = hcl;
  out.replace_extension(".out");
  const std::string bytes = readBytes(hcl);
  const std::string name = hcl.filename().string();
  const std::string whole = test::whole(bytes, name);
  testsupport::updateGoldenFile(out.string(), whole);
  ASSERT_TRUE(fs::exists(out)) << out << " is missing; TW_UPDATE_TESTDATA=1 writes it";
  EXPECT_EQ(whole, readBytes(out)) << "whole reading of " << GetParam();
  EXPECT_EQ(test::streamed(bytes, name), readBytes(out)) << "streamed reading of " << GetParam();
  EXPECT_EQ(test::shortcutDifference(bytes, name), "") << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Files, LanguageFile, testing::ValuesIn(cases()), caseName);

// Guards against an empty or misplaced suite passing by having no cases.
TEST(LanguageFiles, SuiteIsThere) {
  const auto all = cases();
  EXPECT_GE(all.size(), 30u);
  for (const char* area : {"literals/", "templates/", "heredocs/", "operators/", "splat/", "for/", "blocks/",
                           "errors/scanner/", "errors/parser/", "errors/eval/", "unicode/"}) {
    EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](const std::string& f) { return f.rfind(area, 0) == 0; }))
        << "no file under " << area;
  }
}

}  // namespace
}  // namespace hcl
