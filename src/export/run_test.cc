// End-to-end runs of the real program: the built binary is copied into a
// fresh folder beside a `config` fixture, run with a bounded wait, and its
// standard error, exit status and files are compared whole.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <regex>

#include "testsupport/testsupport.h"

namespace hclexport {
namespace {

namespace stdfs = std::filesystem;
using testsupport::TempDir;

const std::string kFixtures = std::string(TW_SOURCE_DIR) + "/src/export/testdata/";
const std::string kProgram = HCLEXPORT_PATH;

// Date and time of plain lines and of key=value lines, and the temporary
// folder, replaced by fixed marks.
std::string mask(const std::string& text, const std::string& dir) {
  static const std::regex plain(R"(^\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} )", std::regex::multiline);
  static const std::regex keyValue(R"(^time="[^"]*" )", std::regex::multiline);
  std::string out = std::regex_replace(text, plain, "DATE TIME ");
  out = std::regex_replace(out, keyValue, "time=T ");
  for (size_t pos = 0; (pos = out.find(dir, pos)) != std::string::npos;) out.replace(pos, dir.size(), "<DIR>");
  return out;
}

std::string fixture(const std::string& rel) {
  TempDir reader;  // only for its read helper
  reader.copyFile(kFixtures + rel, "f");
  return reader.read("f");
}

void copyConfig(const TempDir& t, const std::string& name) {
  for (const auto& e : stdfs::directory_iterator(kFixtures + name + "/config"))
    t.copyFile(e.path().string(), "config/" + e.path().filename().string());
}

const std::string kHead =
    "DATE TIME hclexport.exe...\n"
    "DATE TIME 'config' path:  <DIR>/config\n"
    "DATE TIME 'servers' path: <DIR>/servers\n";

struct Scenario {
  const char* name;
  std::function<void(const TempDir&)> setup;
  int status;
  std::string err;
  // Files after the run, relative to the folder; nullopt: must not exist.
  std::map<std::string, std::optional<std::string>> files;
  bool madeServers = false;  // the run creates the servers folder (0700)
};

TEST(Program, Runs) {
  const std::string threeServersAG = fixture("three_servers_one_credential/servers/ag_names.hcl");
  const std::string threeServersHcl = fixture("three_servers_one_credential/servers/servers.tarnwick.hcl");
  const Scenario scenarios[] = {
      {"three servers, one credential; other files in the servers folder are left alone",
       [](const TempDir& t) {
         copyConfig(t, "three_servers_one_credential");
         t.write("servers/ag_names.hcl", "old\n");
         t.write("servers/other.hcl", "# kept\n");
       },
       0,
       kHead +
           "DATE TIME AG names: 2\n"
           "DATE TIME connections: 3\n"
           "DATE TIME ignored backups: 4\n"
           "DATE TIME ERROR: skipped: [bad]\n"
           "DATE TIME map[SQL02\\\\REPORTS:[Staging Archive] web03.corp.test:[]]\n"
           "DATE TIME fqdn: SQL02\\\\REPORTS\n"
           "DATE TIME fqdn: db01.corp.test\n"
           "DATE TIME fqdn: web03.corp.test\n",
       {{"servers/ag_names.hcl", threeServersAG},
        {"servers/servers.tarnwick.hcl", threeServersHcl},
        {"servers/other.hcl", "# kept\n"}}},
      {"missing store is created empty; no ignored-backups file; empty ag_names.csv",
       [](const TempDir& t) { t.write("config/ag_names.csv", "# nothing yet\n"); },
       0,
       kHead +
           "DATE TIME AG names: 0\n"
           "DATE TIME connections: 0\n"
           "DATE TIME ignored backups: 0\n"
           "DATE TIME map[]\n",
       {{"config/connections.json", "{\n\t\"servers\": {}\n}"},
        {"servers/ag_names.hcl", ""},
        {"servers/servers.tarnwick.hcl", "defaults {\n}\n\n"}},
       true},
      {"missing ag_names.csv ends the run after creating the servers folder",
       [](const TempDir& t) { t.write("config/connections.json", "{}"); },
       1,
       kHead + "DATE TIME doagnames: fileio.readconfigcsv: os.stat: lstat <DIR>/config/ag_names.csv: no such file or "
               "directory\n",
       {{"servers/ag_names.hcl", std::nullopt}},
       true},
      {"a servers path that is a file ends the run at the folder",
       [](const TempDir& t) {
         copyConfig(t, "three_servers_one_credential");
         t.write("servers", "a file\n");
       },
       1, kHead + "DATE TIME mkdir <DIR>/servers: not a directory\n", {{"servers", "a file\n"}}},
      {"a short AG row ends the run before anything is written",
       [](const TempDir& t) {
         copyConfig(t, "three_servers_one_credential");
         t.write("config/ag_names.csv", "CORP,SalesAG,Sales\nLAB,TestAG\n");
         t.write("servers/ag_names.hcl", "earlier\n");
       },
       1,
       kHead +
           "time=T level=error msg=\"bad row in ag_names.csv: [LAB TestAG]\"\n"
           "DATE TIME AG names: 2\n"
           "DATE TIME doagnames: ag_names.csv row 2 has 2 field(s), 3 are needed: [LAB TestAG]\n",
       {{"servers/ag_names.hcl", "earlier\n"}, {"servers/servers.tarnwick.hcl", std::nullopt}}},
      {"a value the linter would read back changed keeps the earlier file",
       [](const TempDir& t) {
         copyConfig(t, "three_servers_one_credential");
         t.write("config/connections.json",
                 "{\"servers\": {\"1\": {\"serverKey\": \"k\", \"FQDN\": \"db\", "
                 "\"friendlyName\": \"say \\\"hi\\\"\", \"password\": \"Hunter2-fixture-secret\"}}}");
         t.write("servers/servers.tarnwick.hcl", "earlier\n");
       },
       1,
       kHead +
           "DATE TIME AG names: 2\n"
           "DATE TIME connections: 1\n"
           "DATE TIME ignored backups: 4\n"
           "DATE TIME ERROR: skipped: [bad]\n"
           "DATE TIME map[SQL02\\\\REPORTS:[Staging Archive] web03.corp.test:[]]\n"
           "DATE TIME fqdn: db\n"
           "DATE TIME doconnections: readback: <DIR>/servers/servers.tarnwick.hcl: server \"db\": display_name: "
           "\"say \\\"hi\\\"\" would not read back unchanged\n",
       {{"servers/ag_names.hcl", threeServersAG}, {"servers/servers.tarnwick.hcl", "earlier\n"}}},
      {"an empty FQDN writes no server file",
       [](const TempDir& t) {
         copyConfig(t, "three_servers_one_credential");
         t.write("config/connections.json",
                 "{\"servers\": {\"a\": {\"serverKey\": \"a\", \"FQDN\": \"a\"}, \"b\": {\"serverKey\": \"b\"}}}");
         t.write("config/ignoredBackups.csv", "");
       },
       1,
       kHead +
           "DATE TIME AG names: 2\n"
           "DATE TIME connections: 2\n"
           "DATE TIME ignored backups: 0\n"
           "DATE TIME map[]\n"
           "DATE TIME doconnections: empty FQDN\n",
       {{"servers/ag_names.hcl", threeServersAG}, {"servers/servers.tarnwick.hcl", std::nullopt}}},
  };
  for (const auto& s : scenarios) {
    SCOPED_TRACE(s.name);
    TempDir t;
    t.copyFile(kProgram, "hclexport");
    s.setup(t);
    const auto exit = testsupport::runProgram(t.path("hclexport"), {"ignored", "--arguments"}, "/");
    ASSERT_TRUE(exit.exited);
    EXPECT_EQ(exit.status, s.status);
    EXPECT_EQ(mask(exit.err, t.path()), s.err);
    EXPECT_EQ(exit.out, "");
    EXPECT_EQ(exit.err.find("fixture-secret"), std::string::npos);
    for (const auto& [rel, want] : s.files) {
      if (!want) {
        EXPECT_FALSE(stdfs::exists(t.path(rel))) << rel;
      } else {
        EXPECT_EQ(t.read(rel), *want) << rel;
        EXPECT_EQ(t.read(rel).find("fixture-secret"), std::string::npos) << rel;
      }
    }
    if (s.madeServers) {
      EXPECT_EQ(stdfs::status(t.path("servers")).permissions() & stdfs::perms::all, stdfs::perms::owner_all);
    }
  }
}

// The linter line as the console log writes it: padded to 44 code points.
std::string infoLine(const std::string& msg) {
  std::string padded = msg;
  if (padded.size() < 44) padded.append(44 - padded.size(), ' ');
  return "\x1b[36mINFO\x1b[0m[TT:TT:TT] " + padded + " \n";
}

// What the export writes, the linter reads: no findings, every block counted.
TEST(Program, LinterReadsTheResult) {
  struct Case {
    std::string config;  // a folder holding the legacy files
    std::string counts;
  };
  const Case cases[] = {
      {kFixtures + "three_servers_one_credential/config", "instances: 3  ag: 2  (files: 2)"},
      {std::string(TW_SOURCE_DIR) + "/examples/config", "instances: 4  ag: 2  (files: 2)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.config);
    TempDir t;
    t.copyFile(kProgram, "hclexport");
    t.copyFile(LINTER_PATH, "linter");
    for (const auto& e : stdfs::directory_iterator(c.config))
      t.copyFile(e.path().string(), "config/" + e.path().filename().string());
    const auto exported = testsupport::runProgram(t.path("hclexport"), {}, t.path());
    ASSERT_TRUE(exported.exited);
    ASSERT_EQ(exported.status, 0) << exported.err;

    testsupport::Child linter(t.path("linter"), {}, t.path());
    linter.waitForOutput("(files: ", std::chrono::seconds(30));
    linter.waitForOutput(")" + std::string(13, ' ') + " \n", std::chrono::seconds(1));
    linter.signal(SIGTERM);
    const auto linted = linter.wait(std::chrono::seconds(30));
    EXPECT_EQ(testsupport::maskClock(linted.out),
              infoLine("linter: path: 'servers', poll: 1s  tick: 1m0s") + infoLine(c.counts));
  }
}

}  // namespace
}  // namespace hclexport
