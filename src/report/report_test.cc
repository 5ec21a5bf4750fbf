// Small folders linted with every problem collected, and the whole JSON and
// GitHub outputs compared; the SARIF output of the same folders is validated
// against the SARIF 2.1.0 schema.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "c2/config_map.h"
#include "report/build.h"
#include "report/report.h"
#include "report/validate_sarif.h"
#include "testsupport/faulty_fs.h"
#include "testsupport/testsupport.h"

namespace report {
namespace {

struct File {
  std::string name;  // below servers/
  std::string text;
};

// One folder and the exact output expected for it. Both outputs are compared as text, so member
// order, spacing and GitHub's final line break count too.
struct Case {
  std::string what;
  std::vector<File> files;
  std::string json;
  std::string github;
};

const std::string kAG = "ag_name {\n  domain = \"corp\"\n  name = \"ag1\"\n  display_name = \"AG\"\n}\n";
// A raw string: the backslashes before the quotes are part of the text, so it can be pasted into
// an expected JSON string as it is. The GitHub text has plain quotes and goes through unescaped
// first.
const std::string kMissing =
    R"(Missing required argument; The argument \"%s\" is required, but no definition was found.)";

// Puts the argument's name in place of the only %s; 2 is the length of that mark. The result is
// still in JSON's escaped form.
std::string missing(const std::string& name) {
  std::string out = kMissing;
  out.replace(out.find("%s"), 2, name);
  return out;
}

std::string unescaped(std::string s) {
  // erase leaves i on the quote itself, so the search goes on at the character after it. Only a
  // backslash before a quote is removed; other escapes stay.
  for (size_t i = s.find("\\\""); i != std::string::npos; i = s.find("\\\"", i + 1)) s.erase(i, 1);
  return s;
}

std::vector<Case> cases() {
  return {
      {"nothing to find",
       {{"a.hcl", "server \"a\" {}\n"}},
       R"({"counts":{"instances":1,"ag":0,"files":1},"files":["servers/a.hcl"],"findings":[]})",
       "::notice title=counts::instances: 1  ag: 0  (files: 1)\n"},
      {"a duplicate key after a combining mark, first defined in another file",
       {{"a.hcl", "server \"sql01\" {}\n"}, {"b/c.hcl", "server/*e\xCC\x81*/\"SQL01\" {}\n"}},
       R"({"counts":{"instances":1,"ag":0,"files":2},"files":["servers/a.hcl","servers/b/c.hcl"],"findings":[)"
       R"({"file":"servers/b/c.hcl","line":1,"column":12,"endLine":1,"endColumn":19,"severity":"error",)"
       R"("rule":"duplicate-key","message":"duplicate key: 'sql01'","related":[)"
       R"({"file":"servers/a.hcl","line":1,"column":8,"message":"first defined here"}]}]})",
       "::error file=servers/b/c.hcl,line=1,col=12,endLine=1,endColumn=19,title=duplicate-key::"
       "duplicate key: 'sql01' (first defined here: servers/a.hcl:1:8)\n"
       "::notice title=counts::instances: 1  ag: 0  (files: 2)\n"},
      {"an invalid key after a flag emoji, and a duplicate availability group",
       {{"a.hcl", kAG + "/*\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7*/ server \"a b\" {}\n" + kAG}},
       R"({"counts":{"instances":0,"ag":1,"files":1},"files":["servers/a.hcl"],"findings":[)"
       R"({"file":"servers/a.hcl","line":6,"column":14,"endLine":6,"endColumn":19,"severity":"error",)"
       R"("rule":"invalid-key","message":"invalid key: 'a b'","related":[]},)"
       R"({"file":"servers/a.hcl","line":7,"column":1,"endLine":7,"endColumn":8,"severity":"error",)"
       R"("rule":"duplicate-ag-name","message":"duplicate AG: domain='corp', ag='ag1'","related":[)"
       R"({"file":"servers/a.hcl","line":1,"column":1,"message":"first defined here"}]}]})",
       "::error file=servers/a.hcl,line=6,col=14,endLine=6,endColumn=19,title=invalid-key::invalid key: 'a b'\n"
       "::error file=servers/a.hcl,line=7,col=1,endLine=7,endColumn=8,title=duplicate-ag-name::"
       "duplicate AG: domain='corp', ag='ag1' (first defined here: servers/a.hcl:1:1)\n"
       "::notice title=counts::instances: 0  ag: 1  (files: 1)\n"},
      {"every diagnostic of a file that cannot be decoded, and the other file still checked",
       {{"a.hcl", "ag_name {}\n"}, {"b.hcl", "server \"x\" {}\nserver \"X\" {}\n"}},
       R"({"counts":{"instances":0,"ag":0,"files":0},"files":["servers/a.hcl","servers/b.hcl"],"findings":[)"
       R"({"file":"servers/a.hcl","line":1,"column":9,"endLine":1,"endColumn":9,"severity":"error",)"
       R"("rule":"decode","message":")" +
           missing("display_name") +
           R"(","related":[]},)"
           R"({"file":"servers/a.hcl","line":1,"column":9,"endLine":1,"endColumn":9,"severity":"error",)"
           R"("rule":"decode","message":")" +
           missing("domain") +
           R"(","related":[]},)"
           R"({"file":"servers/a.hcl","line":1,"column":9,"endLine":1,"endColumn":9,"severity":"error",)"
           R"("rule":"decode","message":")" +
           missing("name") +
           R"(","related":[]},)"
           R"({"file":"servers/b.hcl","line":2,"column":8,"endLine":2,"endColumn":11,"severity":"error",)"
           R"("rule":"duplicate-key","message":"duplicate key: 'x'","related":[)"
           R"({"file":"servers/b.hcl","line":1,"column":8,"message":"first defined here"}]}]})",
       "::error file=servers/a.hcl,line=1,col=9,endLine=1,endColumn=9,title=decode::" +
           unescaped(missing("display_name")) + "\n" +
           "::error file=servers/a.hcl,line=1,col=9,endLine=1,endColumn=9,title=decode::" +
           unescaped(missing("domain")) + "\n" +
           "::error file=servers/a.hcl,line=1,col=9,endLine=1,endColumn=9,title=decode::" + unescaped(missing("name")) +
           "\n" +
           "::error file=servers/b.hcl,line=2,col=8,endLine=2,endColumn=11,title=duplicate-key::"
           "duplicate key: 'x' (first defined here: servers/b.hcl:1:8)\n"
           "::notice title=counts::instances: 0  ag: 0  (files: 0)\n"},
      {"columns count the file on disk, not the doubled backslashes",
       {{"a.hcl", "server \"x\\y\" {}\nserver \"X\\Y\" {}\n"}},
       R"({"counts":{"instances":1,"ag":0,"files":1},"files":["servers/a.hcl"],"findings":[)"
       R"({"file":"servers/a.hcl","line":2,"column":8,"endLine":2,"endColumn":13,"severity":"error",)"
       R"("rule":"duplicate-key","message":"duplicate key: 'x-y'","related":[)"
       R"({"file":"servers/a.hcl","line":1,"column":8,"message":"first defined here"}]}]})",
       "::error file=servers/a.hcl,line=2,col=8,endLine=2,endColumn=13,title=duplicate-key::"
       "duplicate key: 'x-y' (first defined here: servers/a.hcl:1:8)\n"
       "::notice title=counts::instances: 1  ag: 0  (files: 1)\n"},
#ifndef _WIN32  // names that Windows refuses
      {"file names with workflow-command characters and a byte that is not UTF-8",
       {{"a,b:c%.hcl", "server \"k\" { key = \"a%b\" }\n"}, {"caf\xE9.hcl", "server \"K\" {}\nserver \"k\" {}\n"}},
       R"({"counts":{"instances":1,"ag":0,"files":2},"files":["servers/a,b:c%.hcl","servers/caf)"
       "\xEF\xBF\xBD"
       R"(.hcl"],"findings":[)"
       R"({"file":"servers/a,b:c%.hcl","line":1,"column":20,"endLine":1,"endColumn":25,"severity":"error",)"
       R"("rule":"invalid-key","message":"invalid key: 'a%b'","related":[]},)"
       R"({"file":"servers/caf)"
       "\xEF\xBF\xBD"
       R"(.hcl","line":2,"column":8,"endLine":2,"endColumn":11,"severity":"error",)"
       R"("rule":"duplicate-key","message":"duplicate key: 'k'","related":[)"
       R"({"file":"servers/caf)"
       "\xEF\xBF\xBD"
       R"(.hcl","line":1,"column":8,"message":"first defined here"}]}]})",
       "::error file=servers/a%2Cb%3Ac%25.hcl,line=1,col=20,endLine=1,endColumn=25,title=invalid-key::"
       "invalid key: 'a%25b'\n"
       "::error file=servers/caf\xEF\xBF\xBD.hcl,line=2,col=8,endLine=2,endColumn=11,title=duplicate-key::"
       "duplicate key: 'k' (first defined here: servers/caf\xEF\xBF\xBD.hcl:1:8)\n"
       "::notice title=counts::instances: 1  ag: 0  (files: 2)\n"},
      {"controls in a file name are shown escaped, not sent to the runner",
       {{"e\x1b[31m\x07\t.hcl", "server \"k\" {}\nserver \"K\" {}\n"}},
       R"({"counts":{"instances":1,"ag":0,"files":1},"files":["servers/e\u001b[31m\u0007\t.hcl"],"findings":[)"
       R"({"file":"servers/e\u001b[31m\u0007\t.hcl","line":2,"column":8,"endLine":2,"endColumn":11,)"
       R"("severity":"error","rule":"duplicate-key","message":"duplicate key: 'k'","related":[)"
       R"({"file":"servers/e\u001b[31m\u0007\t.hcl","line":1,"column":8,"message":"first defined here"}]}]})",
       "::error file=servers/e\\x1b[31m\\a\t.hcl,line=2,col=8,endLine=2,endColumn=11,title=duplicate-key::"
       "duplicate key: 'k' (first defined here: servers/e\\x1b[31m\\a\t.hcl:1:8)\n"
       "::notice title=counts::instances: 1  ag: 0  (files: 1)\n"},
#endif
      {"a byte-order mark is not a column",
       {{"a.hcl", "\xEF\xBB\xBFserver \"a\" {}\nserver \"A\" {}\n"}},
       R"({"counts":{"instances":1,"ag":0,"files":1},"files":["servers/a.hcl"],"findings":[)"
       R"({"file":"servers/a.hcl","line":2,"column":8,"endLine":2,"endColumn":11,"severity":"error",)"
       R"("rule":"duplicate-key","message":"duplicate key: 'a'","related":[)"
       R"({"file":"servers/a.hcl","line":1,"column":8,"message":"first defined here"}]}]})",
       "::error file=servers/a.hcl,line=2,col=8,endLine=2,endColumn=11,title=duplicate-key::"
       "duplicate key: 'a' (first defined here: servers/a.hcl:1:8)\n"
       "::notice title=counts::instances: 1  ag: 0  (files: 1)\n"},
      {"a duplicate key set by the key attribute points at its value, the kept one at its label",
       {{"a.hcl", "server \"sql01\" {}\nserver \"y\" { key = \"SQL01\" }\n"}},
       R"({"counts":{"instances":1,"ag":0,"files":1},"files":["servers/a.hcl"],"findings":[)"
       R"({"file":"servers/a.hcl","line":2,"column":20,"endLine":2,"endColumn":27,"severity":"error",)"
       R"("rule":"duplicate-key","message":"duplicate key: 'sql01'","related":[)"
       R"({"file":"servers/a.hcl","line":1,"column":8,"message":"first defined here"}]}]})",
       "::error file=servers/a.hcl,line=2,col=20,endLine=2,endColumn=27,title=duplicate-key::"
       "duplicate key: 'sql01' (first defined here: servers/a.hcl:1:8)\n"
       "::notice title=counts::instances: 1  ag: 0  (files: 1)\n"},
      {"a detail's line breaks are line breaks of the message",
       {{"a.hcl", "server \"a\" {\n  server = \"${a b}\"\n}\n"}},
       R"({"counts":{"instances":0,"ag":0,"files":0},"files":["servers/a.hcl"],"findings":[)"
       R"({"file":"servers/a.hcl","line":2,"column":17,"endLine":2,"endColumn":18,"severity":"error",)"
       R"("rule":"decode","message":"Extra characters after interpolation expression; Expected a closing brace )"
       R"(to end the interpolation expression, but found extra characters.\n\nThis can happen when you include )"
       R"(interpolation syntax for another language, such as shell scripting, but forget to escape the )"
       R"(interpolation start token. If this is an embedded sequence for another language, escape it by starting )"
       R"(with \"$${\" instead of just \"${\".","related":[]}]})",
       "::error file=servers/a.hcl,line=2,col=17,endLine=2,endColumn=18,title=decode::Extra characters after "
       "interpolation expression; Expected a closing brace to end the interpolation expression, but found extra "
       "characters.%0A%0AThis can happen when you include interpolation syntax for another language, such as "
       "shell scripting, but forget to escape the interpolation start token. If this is an embedded sequence for "
       "another language, escape it by starting with \"$${\" instead of just \"${\".\n"
       "::notice title=counts::instances: 0  ag: 0  (files: 0)\n"},
  };
}

// The pass that the folder tests share: load servers/, then build the report. The temporary
// directory itself is given as the working directory, so names come out as servers/a.hcl and do
// not depend on where that directory lies. The same fs serves the load and the build, so a test's
// faults are in place for both.
Report lint(const testsupport::TempDir& dir, platform::FileSystem& fs) {
  Folder folder{dir.path("servers"), dir.path()};
  c2::Load load = c2::loadFolder(fs, folder.root, c2::LoadOptions{true, {}});
  return build(load, folder, fs);
}

TEST(Report, JsonAndGithub) {
  for (const auto& c : cases()) {
    // A new directory for each case, so no file of one case is found by the next.
    testsupport::TempDir dir;
    for (const auto& f : c.files) dir.write("servers/" + f.name, f.text);
    Report r = lint(dir, platform::osFileSystem());
    // Compared as text: parsing into a plain nlohmann::json first would lose the order of the
    // members, which is part of the expected output.
    EXPECT_EQ(json(r), c.json) << c.what;
    EXPECT_EQ(github(r), c.github) << c.what;
  }
}

TEST(Report, SarifResultsFollowTheFindings) {
  for (const auto& c : cases()) {
    testsupport::TempDir dir;
    for (const auto& f : c.files) dir.write("servers/" + f.name, f.text);
    Report r = lint(dir, platform::osFileSystem());
    auto log = nlohmann::json::parse(sarif(r));
    const auto& results = log["runs"][0]["results"];
    // Fatal, since the loop below takes findings by the index of the results; a mismatch ends the
    // whole test, not just this case.
    ASSERT_EQ(results.size(), r.findings.size()) << c.what;
    for (size_t i = 0; i < results.size(); ++i) {
      const Finding& f = r.findings[i];
      EXPECT_EQ(results[i]["ruleId"], ruleId(f.rule));
      // ruleIndex is a position in the driver's own rule list, and the entry there must carry the
      // same id as the result.
      EXPECT_EQ(log["runs"][0]["tool"]["driver"]["rules"][results[i]["ruleIndex"].get<size_t>()]["id"], ruleId(f.rule));
      EXPECT_EQ(results[i]["message"]["text"], f.message);
      const auto& region = results[i]["locations"][0]["physicalLocation"]["region"];
      // The region is read without a test for its presence, so a case added to cases must give a
      // region for each finding.
      EXPECT_EQ(region["startLine"], f.at.region->start.line);
      // SARIF columns count code points, where JSON and GitHub count graphemes. In the flag emoji
      // case the flag is two code points: the key starts at 15 here, and at 14 in the other
      // outputs.
      EXPECT_EQ(region["startColumn"], f.at.region->start.codePointColumn);
      EXPECT_EQ(region["endColumn"], f.at.region->end.codePointColumn);
      // Without related places the member is left out, not written as an empty array.
      EXPECT_EQ(results[i].contains("relatedLocations"), !f.related.empty());
    }
    EXPECT_EQ(log["runs"][0]["properties"]["instances"], r.counts.instances);
  }
}

TEST(Report, SarifValidatesAgainstTheSchema) {
#ifdef _WIN32
  GTEST_SKIP() << "the schema check runs Debian's python3-jsonschema";
#endif
  // Logs are gathered first and checked in a single call. They are plain strings, so they outlive
  // the directory that each case was linted in.
  std::vector<std::string> logs;
  for (const auto& c : cases()) {
    testsupport::TempDir dir;
    for (const auto& f : c.files) dir.write("servers/" + f.name, f.text);
    logs.push_back(sarif(lint(dir, platform::osFileSystem())));
  }
  // None of the folders gives a stopped run, so one is added by hand to have the invocations
  // member checked against the schema too.
  Report stopped;
  stopped.stopped = "path: lstat nosuch: no such file or directory";
  logs.push_back(sarif(stopped));
  expectValidSarif(logs);
}

TEST(Report, TheSchemaCheckRefusesBrokenLogs) {
#ifdef _WIN32
  GTEST_SKIP() << "the schema check runs Debian's python3-jsonschema";
#endif
  testsupport::TempDir out;
  struct Case {
    std::string log, problem;
  };
  // Each log breaks one rule of the schema: a driver without a name, a wrong version, a level that
  // does not exist. They show that the check can fail, without which the test above would prove
  // little.
  const Case cases[] = {
      {R"({"version":"2.1.0","runs":[{"tool":{"driver":{}}}]})", "'name' is a required property"},
      {R"({"version":"2.0","runs":[]})", "'2.0' is not one of ['2.1.0']"},
      {R"({"version":"2.1.0","runs":[{"tool":{"driver":{"name":"x"}},"results":[)"
       R"({"message":{"text":"m"},"level":"fatal"}]}]})",
       "'fatal' is not one of"},
  };
  for (const auto& c : cases) {
    // One log for each call, so the status and the text belong to that log alone.
    auto e = validateSarif(out, {c.log});
    EXPECT_EQ(e.status, 1) << c.log;
    // Matches part of the validator's own message, so a status of 1 for another cause is not taken
    // for the refusal meant here.
    EXPECT_NE(e.out.find(c.problem), std::string::npos) << e.out;
  }
}

// A path as a JSON string holds it: a Windows path's backslashes doubled.
std::string inJson(const std::string& path) {
  std::string out;
  for (char c : path) {
    // C:\tw becomes C:\\tw. Other characters are copied as they are, so the path must hold no
    // quote or control character if the result is to match the JSON.
    if (c == '\\') out += '\\';
    out += c;
  }
  return out;
}

TEST(Report, AFileThatCannotBeReadIsAFindingOfItsOwn) {
  testsupport::TempDir dir;
  dir.write("servers/a.hcl", "server \"a\" {}\n");
  // The second b is there to show that the load goes on: its finding can appear only if b.hcl is
  // read despite the failure of a.hcl.
  dir.write("servers/b.hcl", "server \"b\" {}\nserver \"b\" {}\n");
  testsupport::FaultyFileSystem fs(platform::osFileSystem());
  const std::string a = platform::join(dir.path("servers"), "a.hcl");
  fs.add({testsupport::FaultyFileSystem::Op::ReadFile, a, "open", std::errc::permission_denied});
  Report r = lint(dir, fs);
  // A file that could not be read has a name but no region, hence the four nulls. Both files are
  // still listed, yet the counts are zero, as they are when a file cannot be decoded.
  EXPECT_EQ(json(r),
            R"({"counts":{"instances":0,"ag":0,"files":0},"files":["servers/a.hcl","servers/b.hcl"],"findings":[)"
            R"({"file":"servers/a.hcl","line":null,"column":null,"endLine":null,"endColumn":null,"severity":"error",)"
            R"("rule":"read","message":"readfile: os.readfile: open )" +
                inJson(a) +
                R"(: permission denied","related":[]},)"
                R"({"file":"servers/b.hcl","line":2,"column":8,"endLine":2,"endColumn":11,"severity":"error",)"
                R"("rule":"duplicate-key","message":"duplicate key: 'b'","related":[)"
                R"({"file":"servers/b.hcl","line":1,"column":8,"message":"first defined here"}]}]})");
  // GitHub has no null: the line and column properties are left out, and title follows file. The
  // path is used without inJson, because backslashes are not doubled in this output.
  EXPECT_EQ(github(r), "::error file=servers/a.hcl,title=read::readfile: os.readfile: open " + a +
                           ": permission denied\n"
                           "::error file=servers/b.hcl,line=2,col=8,endLine=2,endColumn=11,title=duplicate-key::"
                           "duplicate key: 'b' (first defined here: servers/b.hcl:1:8)\n"
                           "::notice title=counts::instances: 0  ag: 0  (files: 0)\n");
}

}  // namespace
}  // namespace report

namespace report {
namespace {

TEST(Report, AFolderThatCannotBeListedIsNamed) {
  testsupport::TempDir dir;
  dir.write("servers/a.hcl", "server \"a\" {}\n");
  dir.write("servers/b/c.hcl", "server \"c\" {}\n");
  testsupport::FaultyFileSystem fs(platform::osFileSystem());
  const std::string b = platform::join(dir.path("servers"), "b");
  // The fault hits the listing of b, not the reading of a file, so c.hcl is never found.
  fs.add({testsupport::FaultyFileSystem::Op::ReadDir, b, "open", std::errc::permission_denied});
  Report r = lint(dir, fs);
  // The folder itself is the finding's file. Unlike a file that cannot be read, it leaves the
  // counts standing: a.hcl gives one instance and one file, and c.hcl is absent from files.
  EXPECT_EQ(json(r),
            R"({"counts":{"instances":1,"ag":0,"files":1},"files":["servers/a.hcl"],"findings":[)"
            R"({"file":"servers/b","line":null,"column":null,"endLine":null,"endColumn":null,"severity":"error",)"
            R"("rule":"unlisted-folder","message":"findhclfiles: open )" +
                inJson(b) + R"(: permission denied","related":[]}]})");
}

}  // namespace
}  // namespace report

namespace report {
namespace {

// A collecting walk goes on past every folder it cannot list: each is a
// finding, and the files after it are still checked.
TEST(Report, TheWalkGoesOnPastFoldersThatCannotBeListed) {
  testsupport::TempDir dir;
  dir.write("servers/a.hcl", "server \"a\" {}\n");
  dir.write("servers/b/c.hcl", "server \"c\" {}\n");
  // The key A equals a once case is ignored, so this file yields a duplicate; that finding shows
  // that the walk reached d after b had failed, and that its entries are compared with those of
  // a.hcl.
  dir.write("servers/d/e.hcl", "server \"A\" {}\n");
  dir.write("servers/f/g.hcl", "server \"g\" {}\n");
  testsupport::FaultyFileSystem fs(platform::osFileSystem());
  const std::string b = platform::join(dir.path("servers"), "b");
  const std::string f = platform::join(dir.path("servers"), "f");
  fs.add({testsupport::FaultyFileSystem::Op::ReadDir, b, "open", std::errc::permission_denied});
  fs.add({testsupport::FaultyFileSystem::Op::ReadDir, f, "open", std::errc::permission_denied});
  Report r = lint(dir, fs);
  // The folders' findings come first, in the order of the walk, and the duplicate from d/e.hcl
  // after them, although d lies between b and f. The counts are one instance, since the duplicate
  // is not added, and two files.
  EXPECT_EQ(json(r),
            R"({"counts":{"instances":1,"ag":0,"files":2},"files":["servers/a.hcl","servers/d/e.hcl"],"findings":[)"
            R"({"file":"servers/b","line":null,"column":null,"endLine":null,"endColumn":null,"severity":"error",)"
            R"("rule":"unlisted-folder","message":"findhclfiles: open )" +
                inJson(b) +
                R"(: permission denied","related":[]},)"
                R"({"file":"servers/f","line":null,"column":null,"endLine":null,"endColumn":null,"severity":"error",)"
                R"("rule":"unlisted-folder","message":"findhclfiles: open )" +
                inJson(f) +
                R"(: permission denied","related":[]},)"
                R"({"file":"servers/d/e.hcl","line":1,"column":8,"endLine":1,"endColumn":11,"severity":"error",)"
                R"("rule":"duplicate-key","message":"duplicate key: 'a'","related":[)"
                R"({"file":"servers/a.hcl","line":1,"column":8,"message":"first defined here"}]}]})");
}

// A linted folder that does not exist is no clean estate: the report holds
// it as a finding.
TEST(Report, AMissingFolderIsAFinding) {
  // Nothing is written, so servers/ does not exist below the new directory.
  testsupport::TempDir dir;
  Report r = lint(dir, platform::osFileSystem());
  // The finding is about no file, so file is null too, and the path appears only in the message.
  EXPECT_EQ(json(r), R"({"counts":{"instances":0,"ag":0,"files":0},"files":[],"findings":[)"
                     R"({"file":null,"line":null,"column":null,"endLine":null,"endColumn":null,"severity":"error",)"
                     R"("rule":"read","message":"findhclfiles: lstat )" +
                         inJson(dir.path("servers")) + R"(: no such file or directory","related":[]}]})");
  // With neither file nor region, title is the first property after the severity.
  EXPECT_EQ(github(r), "::error title=read::findhclfiles: lstat " + dir.path("servers") +
                           ": no such file or directory\n::notice title=counts::instances: 0  ag: 0  (files: 0)\n");
}

// A run that stopped before its pass says so in SARIF, with the reason.
TEST(Report, SarifRecordsAStoppedRun) {
  Report r;
  // stopped is the only field set: no folder is linted, and the reason is expected word for word
  // in the notification.
  r.stopped = "path: 'servers/a.hcl' is not a folder";
  // The parsed log keeps its members sorted by name, so the dumps below do not depend on the order
  // in which sarif writes them.
  auto log = nlohmann::json::parse(sarif(r));
  const auto& run = log["runs"][0];
  EXPECT_EQ(run["invocations"].dump(),
            R"([{"executionSuccessful":false,"toolExecutionNotifications":[{"level":"error",)"
            R"("message":{"text":"path: 'servers/a.hcl' is not a folder"}}]}])");
  // The array is present and empty, not left out.
  EXPECT_EQ(run["results"].dump(), "[]");
  // A run that did its pass has no invocation, as before.
  EXPECT_FALSE(nlohmann::json::parse(sarif(Report{}))["runs"][0].contains("invocations"));
}

// Paths outside the working directory are absolute: a file URI in SARIF.
TEST(Report, PathsOutsideTheWorkingDirectoryAreAbsolute) {
#ifdef _WIN32
  GTEST_SKIP() << "a drive path's URI differs";
#endif
  testsupport::TempDir dir;
  // The duplicate is needed to get a result at all, as the artifact URI is read from one.
  dir.write("servers/a.hcl", "server \"a\" {}\nserver \"a\" {}\n");
  const std::string root = dir.path("servers");
  // The load is done here and not through lint, because lint gives the temporary directory as the
  // working directory and the name would come out relative.
  c2::Load load = c2::loadFolder(platform::osFileSystem(), root, c2::LoadOptions{true, {}});
  // elsewhere lies beside servers, so the file is not below it and keeps its absolute path.
  Report r = build(load, {root, dir.path("elsewhere")}, platform::osFileSystem());
  const std::string file = platform::join(root, "a.hcl");
  EXPECT_EQ(r.files, std::vector<std::string>{file});
  auto log = nlohmann::json::parse(sarif(r));
  EXPECT_EQ(log["runs"][0]["results"][0]["locations"][0]["physicalLocation"]["artifactLocation"]["uri"],
            "file://" + file);
}

}  // namespace
}  // namespace report
