// The readers at their documented limits (docs/limits.md): the deepest
// accepted input is read, one level more gives one clear error.
#include <gtest/gtest.h>

#include <unistd.h>

#include "c2/config_map.h"
#include "c2/hcl_connections.h"
#include "export/readback.h"
#include "export/run.h"
#include "flags/duration.h"
#include "hcl/limits.h"
#include "hardening/tree.h"
#include "settings/connections.h"
#include "testsupport/faulty_fs.h"
#include "testsupport/testsupport.h"

namespace hardening {
namespace {

std::string nestedHCL(int depth) {
  return "server \"a\" {\n  tags = " + std::string(depth, '[') + std::string(depth, ']') + "\n}\n";
}

std::string nestedJSON(int depth) {
  return R"({"servers": {"1": {"tags": )" + std::string(depth, '[') + std::string(depth, ']') + "}}}";
}

TEST(Limits, ConfigurationNesting) {
  struct Case {
    int depth;
    std::string error;
  };
  const Case cases[] = {
      // Evaluation goes 500 levels deep: the value is read (and refused
      // only for its type).
      {500, "x.hcl:2,10-11: Unsuitable value type; Unsuitable value: element 0: string required"},
      {501,
       "x.hcl:2,510-512: Expression too complex; This expression is nested too deeply to evaluate., "
       "and 1 other diagnostic(s)"},
      {999,
       "x.hcl:2,510-1508: Expression too complex; This expression is nested too deeply to evaluate., "
       "and 1 other diagnostic(s)"},
      // The block is one level: 999 brackets inside it reach the parser's 1000.
      {1000,
       "x.hcl:2,1009-1010: Nesting too deep; Blocks, brackets, parentheses and templates may be "
       "nested at most 1000 levels deep."},
  };
  for (const auto& c : cases) {
    auto got = c2::decodeFile("x.hcl", nestedHCL(c.depth));
    ASSERT_FALSE(got.ok()) << c.depth;
    EXPECT_EQ(got.error().text(), c.error) << c.depth;
  }
}

// The syntax tree held at one time: 12 MiB plus seven times the file. A
// chain of 15,000 terms is read (and refused only for its type); one of
// 200,000 needs more and is refused where the budget ran out.
TEST(Limits, ConfigurationTreeSize) {
  auto chain = [](size_t terms) {
    std::string text = "server \"a\" {\n  tags = 1";
    for (size_t i = 1; i < terms; ++i) text += "+1";
    return text + "\n}\n";
  };
  auto got = c2::decodeFile("x.hcl", chain(15'000));
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error().text(), "x.hcl:2,10-11: Unsuitable value type; Unsuitable value: list of string required");
  got = c2::decodeFile("x.hcl", chain(200'000));
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error().text(),
            "x.hcl:2,160264-160265: Configuration too large; The syntax tree of this file needs more memory than the "
            "reader allows (12 MiB and 7 times the file's size). Long expressions (chains of operators, templates of "
            "many parts, long lists) are the usual cause.");
}

// The headers kept of top-level blocks already handed over do not count
// against that budget: a file of very many small server blocks is read.
TEST(Limits, ManySmallBlocksAreRead) {
  std::string text;
  for (int i = 0; i < 200'000; ++i) text += "server \"s" + std::to_string(i) + "\" {}\n";
  auto got = c2::decodeFile("x.hcl", text);
  ASSERT_TRUE(got.ok()) << got.error().text();
  ASSERT_EQ(got->Instances.size(), 200'000u);
  EXPECT_EQ(got->Instances.back().ID, "s199999");
}

// A server whose ignore list holds 30,000 databases (330 KB) is read by the
// linter's load like any other.
TEST(Limits, LongIgnoreListIsRead) {
  std::string text = "server \"sql01\" {\n  server = \"sql01.corp\\\\PROD\"\n  ignore_backups_list = [";
  for (int i = 0; i < 30'000; ++i) text += (i % 10 == 0 ? "\n    \"db" : " \"db") + std::to_string(10'000 + i) + "\",";
  text += "\n  ]\n}\n";
  ASSERT_GT(text.size(), 330'000u);
  testsupport::TempDir dir;
  writeTree(dir.path(), {{"servers.hcl", text}});
  c2::Load load = c2::loadFolder(platform::osFileSystem(), dir.path());
  ASSERT_FALSE(load.error.has_value()) << load.error->text();
  EXPECT_TRUE(load.findings.empty());
  ASSERT_EQ(load.connections.size(), 1u);
  const c2::TextList& list = load.connections[0].IgnoreBackupsList;
  ASSERT_EQ(list.size(), 30'000u);
  EXPECT_EQ(list[0], "db10000");
  EXPECT_EQ(list[29'999], "db39999");
}

TEST(Limits, StoreNesting) {
  struct Case {
    int depth;
    std::string error;
  };
  const Case cases[] = {
      {997, "json: cannot decode an array into SQLServer.tags, which takes a string"},
      {998, "json: nesting deeper than 1000 levels"},
  };
  for (const auto& c : cases) {
    settings::Connections store;
    auto st = settings::decode(nestedJSON(c.depth), store);
    ASSERT_FALSE(st.ok()) << c.depth;
    EXPECT_EQ(st.error().text(), c.error) << c.depth;
  }
}

TEST(Limits, DurationRange) {
  struct Case {
    std::string text;
    std::string result;
  };
  const Case cases[] = {
      {"2562047h47m16.854775807s", "2562047h47m16.854775807s"},
      {"2562047h47m16.854775808s", "invalid duration \"2562047h47m16.854775808s\""},
  };
  for (const auto& c : cases) {
    auto d = flags::parseDuration(c.text);
    EXPECT_EQ(d.ok() ? flags::formatDuration(*d) : d.error().text(), c.result) << c.text;
  }
}

// A value the configuration format can hold but the reader refuses (a text
// longer than its templates may build) is refused by the exporter with the
// reader's own reason, not a bare "would not read back".
TEST(Limits, ExportNamesTheReadersReasonForAValueOverItsTextLimit) {
  const std::string huge(hcl::limits::kMaxTemplateBytes + 1, 'x');
  const std::string shown = "\"" + std::string(40, 'x') + "\"\xE2\x80\xA6 (" + std::to_string(huge.size()) +
                            " characters) would not read back unchanged: the linter refuses it: Expression too "
                            "complex; The text built by this template is larger than allowed.";
  const std::string path = "/x/servers/out.hcl";
  {
    c2::Instance server;
    server.ID = "db";
    server.Key = "k";
    server.DisplayName = huge;
    const std::string text =
        "defaults {\n}\n\nserver \"db\" {\n  display_name = \"" + huge + "\"\n  key          = \"k\"\n}\n\n";
    auto st = hclexport::checkServers(path, text, {server});
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error().text(), path + ": server \"db\": display_name: " + shown);
  }
  {
    const c2::AGName ag{"CORP", huge, "Sales"};
    const std::string text =
        "ag_name {\n  domain       = \"CORP\"\n  name         = \"" + huge + "\"\n  display_name = \"Sales\"\n}\n\n";
    auto st = hclexport::checkAGNames(path, text, {ag});
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error().text(), path + ": row 1: name: " + shown);
  }
}

// A file one byte over the size limit, made sparse so the test costs no disk.
void makeOversized(const std::string& path) {
  writeTree("/", {{path.substr(1), ""}});
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(platform::kMaxReadBytes + 1)), 0);
}

TEST(Limits, FilesReadWholeStopAtTheSizeLimit) {
  // The linter's load: the oversized file is the load's one error.
  {
    testsupport::TempDir dir;
    writeTree(dir.path(), {{"a.hcl", "server \"a\" {}\n"}});
    makeOversized(dir.path() + "/b.hcl");
    c2::Load load = c2::loadFolder(platform::osFileSystem(), dir.path());
    ASSERT_TRUE(load.error.has_value());
    EXPECT_EQ(load.error->text(), "readfile: os.readfile: read " + dir.path() + "/b.hcl: file is larger than 256 MiB");
  }
  // The exporter: each input in turn is too large; the run ends with that one line.
  const auto exe = platform::executableFolder();
  ASSERT_TRUE(exe.ok());
  const std::string config = *exe + "/config";
  struct Case {
    std::string input;
    std::string error;
  };
  const Case cases[] = {
      {"ag_names.csv",
       "doagnames: fileio.readconfigcsv: os.read: read " + config + "/ag_names.csv: file is larger than 256 MiB"},
      {"connections.json", "doconnections: app.readconnections: readfile: read " + config +
                               "/connections.json: file is larger than 256 MiB"},
      {"ignoredBackups.csv",
       "doconnections: backup.getignoredbackups: read " + config + "/ignoredBackups.csv: file is larger than 256 MiB"},
  };
  for (const auto& c : cases) {
    testsupport::TempDir dir;
    writeTree(
        dir.path(),
        {{"config/ag_names.csv", "a,b,c\n"}, {"config/connections.json", "{}"}, {"config/ignoredBackups.csv", ""}});
    makeOversized(dir.path() + "/config/" + c.input);
    testsupport::FaultyFileSystem fs(platform::osFileSystem());  // no faults: only the redirection
    fs.redirect(*exe, dir.path());
    std::string messages;
    hclexport::Logs logs{[&](std::string_view m) { messages.append(m).push_back('\n'); },
                         [&](const std::string& m) { messages += "error: " + m + "\n"; }};
    EXPECT_EQ(hclexport::run(fs, *exe, logs), 1) << c.input;
    EXPECT_EQ(messages.substr(messages.rfind('\n', messages.size() - 2) + 1), c.error + "\n") << c.input;
  }
}

}  // namespace
}  // namespace hardening
