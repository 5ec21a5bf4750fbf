// How file names and messages are escaped in the machine-readable reports:
// SARIF artifact URIs percent-encoded (and checked as URI references by
// the schema check's format checker), GitHub workflow commands with their
// "%", CR, LF (and in properties ":" and ",") escapes.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "report/report.h"
#include "report/validate_sarif.h"

namespace report {
namespace {

// The two column counts are equal here, so a renderer that counts in graphemes and one that counts
// in code points give the same numbers; the GitHub cases spell the region as
// line=2,col=3,endLine=2,endColumn=7.
constexpr Region kRegion{{2, 3, 3}, {2, 7, 7}};

// Fills a report by hand, without a load, so names reach the renderers as given. Counts and
// severity keep their defaults: hence the zero counts line and the ::error that the GitHub cases
// expect. The region is always set; a case that wants none must reset it.
Report oneFinding(const std::string& file, const std::string& message, std::vector<Location> related = {}) {
  Report r;
  Finding f;
  f.rule = c2::Rule::DuplicateKey;
  f.message = message;
  f.at.file = file;
  f.at.region = kRegion;
  f.related = std::move(related);
  r.findings.push_back(std::move(f));
  return r;
}

struct UriCase {
  const char* name;
  std::string file;
  std::string uri;
};

const UriCase kUriCases[] = {
    {"unreserved characters and slashes stay", "servers/a-b_c.d~e/X9.hcl", "servers/a-b_c.d~e/X9.hcl"},
    {"blanks", "servers/my file.hcl", "servers/my%20file.hcl"},
    {"comma, colon and percent", "servers/a,b:c%d.hcl", "servers/a%2Cb%3Ac%25d.hcl"},
    {"a colon in the first segment does not make a scheme", "a:b.hcl", "a%3Ab.hcl"},
    {"non-ASCII as its UTF-8 bytes", "servers/caf\xC3\xA9/\xE6\x97\xA5\xE6\x9C\xAC.hcl",
     "servers/caf%C3%A9/%E6%97%A5%E6%9C%AC.hcl"},
    {"other reserved characters", "servers/a#b?c[d]@e+f;g=h&i!j'k(l)m*n$o.hcl",
     "servers/a%23b%3Fc%5Bd%5D%40e%2Bf%3Bg%3Dh%26i%21j%27k%28l%29m%2An%24o.hcl"},
    {"characters no URI may hold", "servers/\"<>\\^`{|}.hcl", "servers/%22%3C%3E%5C%5E%60%7B%7C%7D.hcl"},
    {"tab and line breaks", "servers/a\tb\nc\rd.hcl", "servers/a%09b%0Ac%0Dd.hcl"},
    {"an absolute path is a file URI that keeps its slashes", "/srv/tw/servers/a b.hcl",
     "file:///srv/tw/servers/a%20b.hcl"},
    {"a Windows drive path is a file URI too", "C:/tw/servers/a b.hcl", "file:///C:/tw/servers/a%20b.hcl"},
};

// The same name is used for the finding and for its related place, so both URIs of the log are
// tested at once.
std::string sarifFor(const std::string& file) {
  return sarif(oneFinding(file, "duplicate key: 'k'", {Location{file, kRegion, "first defined here"}}));
}

TEST(SarifUri, FileNamesArePercentEncoded) {
  for (const auto& c : kUriCases) {
    const auto log = nlohmann::json::parse(sarifFor(c.file));
    const auto& result = log["runs"][0]["results"][0];
    EXPECT_EQ(result["locations"][0]["physicalLocation"]["artifactLocation"]["uri"], c.uri) << c.name;
    EXPECT_EQ(result["relatedLocations"][0]["physicalLocation"]["artifactLocation"]["uri"], c.uri) << c.name;
  }
}

TEST(SarifUri, EncodedUrisPassTheFormatCheck) {
#ifdef _WIN32
  GTEST_SKIP() << "the schema check runs Debian's python3-jsonschema";
#endif
  std::vector<std::string> logs;
  for (const auto& c : kUriCases) logs.push_back(sarifFor(c.file));
  expectValidSarif(logs);
}

// The format check is live: the same logs with the names left unencoded
// are refused.
TEST(SarifUri, TheFormatCheckRefusesUnencodedNames) {
#ifdef _WIN32
  GTEST_SKIP() << "the schema check runs Debian's python3-jsonschema";
#endif
  testsupport::TempDir out;
  const std::string unencoded[] = {"servers/my file.hcl", "servers/caf\xC3\xA9.hcl", "servers/100%.hcl",
                                   "servers/a{b}.hcl"};
  for (const auto& name : unencoded) {
    // This name holds only characters that the encoding leaves alone, so it appears in the log as
    // written and can be found again.
    std::string log = sarifFor("servers/placeholder.hcl");
    // 23 is the length of the name searched for. The loop ends because no replacement contains
    // that name, and the replacements hold no quote or backslash, so the log is still well-formed
    // JSON.
    for (size_t at; (at = log.find("servers/placeholder.hcl")) != std::string::npos;) log.replace(at, 23, name);
    auto e = validateSarif(out, {log});
    EXPECT_EQ(e.status, 1) << name;
    // The text is checked as well as the status, so a log refused for another reason does not pass
    // the test.
    EXPECT_NE(e.out.find("is not a 'uri-reference'"), std::string::npos) << name << ": " << e.out;
  }
}

TEST(GithubEscapes, FileNamesAndMessages) {
  struct Case {
    const char* name;
    Report report;
    std::string want;
  };
  const std::string counts = "::notice title=counts::instances: 0  ag: 0  (files: 0)\n";
  const Case cases[] = {
      {"comma, colon and percent in a file name are escaped in the property",
       oneFinding("servers/a,b:c%d.hcl", "duplicate key: 'k'"),
       "::error file=servers/a%2Cb%3Ac%25d.hcl,line=2,col=3,endLine=2,endColumn=7,title=duplicate-key::"
       "duplicate key: 'k'\n" +
           counts},
      {"line breaks in a file name are escaped", oneFinding("servers/a\r\nb.hcl", "duplicate key: 'k'"),
       "::error file=servers/a%0D%0Ab.hcl,line=2,col=3,endLine=2,endColumn=7,title=duplicate-key::"
       "duplicate key: 'k'\n" +
           counts},
      {"in a message percent and line breaks are escaped, colon and comma kept",
       oneFinding("servers/a.hcl", "invalid key: 'a%b', see: x\r\ny\nz"),
       "::error file=servers/a.hcl,line=2,col=3,endLine=2,endColumn=7,title=duplicate-key::"
       "invalid key: 'a%25b', see: x%0D%0Ay%0Az\n" +
           counts},
      {"a related place's name is part of the message",
       oneFinding("servers/b.hcl", "duplicate key: 'k'",
                  {Location{"servers/a,b:c%\n.hcl", Region{{1, 8, 8}, {1, 9, 9}}, "first defined here"}}),
       "::error file=servers/b.hcl,line=2,col=3,endLine=2,endColumn=7,title=duplicate-key::"
       "duplicate key: 'k' (first defined here: servers/a,b:c%25%0A.hcl:1:8)\n" +
           counts},
      {"a finding about no file and without a region", oneFinding("", "load: 50% done\n"),
       "::error title=duplicate-key::load: 50%25 done%0A\n" + counts},
  };
  for (auto c : cases) {
    // oneFinding always sets a region, so the case without a file drops it here; the loop's own
    // copy is what allows the change, as the table is const. With both gone, title follows the
    // severity at once.
    if (c.report.findings[0].at.file.empty()) c.report.findings[0].at.region.reset();
    EXPECT_EQ(github(c.report), c.want) << c.name;
  }
}

}  // namespace
}  // namespace report
