// End-to-end runs of the real program: the built binary is copied into a
// fresh folder beside a `config` fixture, run with a bounded wait, and its
// standard error, exit status and files are compared whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <regex>

#include "testsupport/testsupport.h"

namespace hclexport {
namespace {

namespace stdfs = std::filesystem;
using testsupport::Exit;
using testsupport::TempDir;

const std::string kFixtures = std::string(TW_SOURCE_DIR) + "/src/export/testdata/";
const std::string kProgram = HCLEXPORT_PATH;

// Date and time of plain lines and of key=value lines, and the temporary
// folder, replaced by fixed marks.
std::string mask(const std::string& text, const std::string& dir) {
  // With the multiline flag, ^ matches at the start of each line; without it only the first line
  // of the output would be masked. The pattern takes in the space after the time, which the
  // replacement puts back.
  static const std::regex plain(R"(^\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} )", std::regex::multiline);
  static const std::regex keyValue(R"(^time="[^"]*" )", std::regex::multiline);
  std::string out = std::regex_replace(text, plain, "DATE TIME ");
  out = std::regex_replace(out, keyValue, "time=T ");
  // The search resumes at the start of the mark just inserted, so `dir` must not be empty: an
  // empty string is found at the same place again and the loop would not end.
  for (size_t pos = 0; (pos = out.find(dir, pos)) != std::string::npos;) out.replace(pos, dir.size(), "<DIR>");
  return out;
}

// Expected texts go through the same read helper as the files a run produces, so both sides of a
// comparison are read alike.
std::string fixture(const std::string& rel) {
  TempDir reader;  // only for its read helper
  reader.copyFile(kFixtures + rel, "f");
  return reader.read("f");
}

// Copies the direct entries of the fixture's config folder under their own names. Scenarios call
// it first and then overwrite or remove single files, so each one departs from a working
// configuration in a few known places.
void copyConfig(const TempDir& t, const std::string& name) {
  for (const auto& e : stdfs::directory_iterator(kFixtures + name + "/config"))
    t.copyFile(e.path().string(), "config/" + e.path().filename().string());
}

const std::string kHead =
    "DATE TIME hclexport.exe...\n"
    "DATE TIME 'config' path:  <DIR>/config\n"
    "DATE TIME 'servers' path: <DIR>/servers\n";

// One row of the table in Program.Runs. The last two members have defaults so that most rows can
// leave them out; a row that needs `check` must spell out `madeServers` first, because the
// initialisation goes by position.
struct Scenario {
  const char* name;
  std::function<void(const TempDir&)> setup;
  int status;
  std::string err;
  // Files after the run, relative to the folder; nullopt: must not exist.
  std::map<std::string, std::optional<std::string>> files;
  bool madeServers = false;                             // the run creates the servers folder (0700)
  std::function<void(const TempDir&)> check = nullptr;  // more to check afterwards
};

// The text of a symbolic link, or "(not a link)".
std::string linkText(const TempDir& t, const std::string& rel) {
  // The error_code overload does not throw, so a missing path also ends as "(not a link)" and
  // shows up as a plain comparison failure. The link's text is returned unresolved, which lets a
  // test tell a relative target from an absolute one.
  std::error_code ec;
  if (!stdfs::is_symlink(t.path(rel), ec)) return "(not a link)";
  return stdfs::read_symlink(t.path(rel), ec).string();
}

void link(const TempDir& t, const std::string& target, const std::string& rel) {
  // A symbolic link can't be created in a folder that doesn't exist, and some scenarios link into
  // `servers` before any run has made it. The target is stored as given and need not exist.
  stdfs::create_directories(stdfs::path(t.path(rel)).parent_path());
  stdfs::create_symlink(target, t.path(rel));
}

const std::string kBom = "\xEF\xBB\xBF";

// Each scenario gets its own folder, so none sees files left by another. The expected standard
// error is the complete text, which pins the order of the steps as well as their messages: folder,
// AG names, store, ignored backups, then the server list.
TEST(Program, Runs) {
  const std::string threeServersAG = fixture("three_servers_one_credential/servers/ag_names.hcl");
  const std::string threeServersHcl = fixture("three_servers_one_credential/servers/servers.tarnwick.hcl");
  // The servers come in byte order of FQDN, where capitals precede small letters: 'S' is 0x53, 'd'
  // 0x64 and 'w' 0x77. The four backslashes in the source are two in the output, the FixSlashes
  // form of the one in the name. In the map, a host with names gets a list of ignored backups,
  // while an empty list, as for web03, means that all its backups are ignored.
  const std::string kThreeServersLines =
      "DATE TIME AG names: 2\n"
      "DATE TIME connections: 3\n"
      "DATE TIME ignored backups: 4\n"
      "DATE TIME ERROR: skipped: [bad]\n"
      "DATE TIME map[SQL02\\\\REPORTS:[Staging Archive] web03.corp.test:[]]\n"
      "DATE TIME fqdn: SQL02\\\\REPORTS\n"
      "DATE TIME fqdn: db01.corp.test\n"
      "DATE TIME fqdn: web03.corp.test\n";
  const Scenario scenarios[] = {
      {"three servers, one credential; other files in the servers folder are left alone",
       [](const TempDir& t) {
         copyConfig(t, "three_servers_one_credential");
         // Just one of the two outputs exists beforehand, so this run covers both replacing a file
         // and creating one.
         t.write("servers/ag_names.hcl", "old\n");
         t.write("servers/other.hcl", "# kept\n");
       },
       0,
       kHead + kThreeServersLines,
       {{"servers/ag_names.hcl", threeServersAG},
        {"servers/servers.tarnwick.hcl", threeServersHcl},
        {"servers/other.hcl", "# kept\n"}}},
      {"missing store is created empty; no ignored-backups file; empty ag_names.csv",
       [](const TempDir& t) { t.write("config/ag_names.csv", "# nothing yet\n"); },
       0,
       kHead + "DATE TIME AG names: 0\n"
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
         // The configuration is complete, so the file standing where the folder belongs is the one
         // thing that can stop the run.
         t.write("servers", "a file\n");
       },
       1,
       kHead + "DATE TIME mkdir <DIR>/servers: not a directory\n",
       {{"servers", "a file\n"}}},
      {"a short AG row ends the run before anything is written",
       [](const TempDir& t) {
         copyConfig(t, "three_servers_one_credential");
         // The first row is good and the second lacks its third field. Both are counted before the
         // bad one ends the run, hence "AG names: 2", and the good row is not written on its own.
         t.write("config/ag_names.csv", "CORP,SalesAG,Sales\nLAB,TestAG\n");
         t.write("servers/ag_names.hcl", "earlier\n");
       },
       1,
       kHead + "time=T level=error msg=\"bad row in ag_names.csv: [LAB TestAG]\"\n"
               "DATE TIME AG names: 2\n"
               "DATE TIME doagnames: ag_names.csv row 2 has 2 field(s), 3 are needed: [LAB TestAG]\n",
       {{"servers/ag_names.hcl", "earlier\n"}, {"servers/servers.tarnwick.hcl", std::nullopt}}},
      {"an unclosed quote in ag_names.csv is named where it opens",
       [](const TempDir& t) {
         copyConfig(t, "three_servers_one_credential");
         // The text before the quote, "CORP,SalesAG,", is 13 characters long, so the quote stands
         // in column 14. The open field swallows the line break and the whole second line, which
         // is why one row is counted and not two.
         t.write("config/ag_names.csv", "CORP,SalesAG,\"Sales\nLAB,TestAG,Test\n");
         t.write("servers/ag_names.hcl", "earlier\n");
       },
       1,
       kHead + "time=T level=error msg=\"bad row in ag_names.csv: [CORP SalesAG]\"\n"
               "DATE TIME AG names: 1\n"
               "DATE TIME doagnames: ag_names.csv row 1: the quoted field opened on line 1, column 14 is never closed; "
               "the fields before it: [CORP SalesAG]\n",
       {{"servers/ag_names.hcl", "earlier\n"}, {"servers/servers.tarnwick.hcl", std::nullopt}}},
      {"a value the linter would read back changed keeps the earlier file",
       [](const TempDir& t) {
         copyConfig(t, "three_servers_one_credential");
         // In say "hi" the first quote is the fifth character, counting from 1. The check runs on
         // the rendered text before the server list is written, so that file stays, while the AG
         // file, finished earlier, is already new. The password holds the marker that the loop
         // below looks for in the output.
         t.write("config/connections.json",
                 "{\"servers\": {\"1\": {\"serverKey\": \"k\", \"FQDN\": \"db\", "
                 "\"friendlyName\": \"say \\\"hi\\\"\", \"password\": \"Hunter2-fixture-secret\"}}}");
         t.write("servers/servers.tarnwick.hcl", "earlier\n");
       },
       1,
       kHead + "DATE TIME AG names: 2\n"
               "DATE TIME connections: 1\n"
               "DATE TIME ignored backups: 4\n"
               "DATE TIME ERROR: skipped: [bad]\n"
               "DATE TIME map[SQL02\\\\REPORTS:[Staging Archive] web03.corp.test:[]]\n"
               "DATE TIME fqdn: db\n"
               "DATE TIME doconnections: readback: <DIR>/servers/servers.tarnwick.hcl: server \"db\": display_name: "
               "\"say \\\"hi\\\"\" would not read back unchanged: it holds a double quote at character 5, which the "
               "configuration format cannot hold; remove or replace it\n",
       {{"servers/ag_names.hcl", threeServersAG}, {"servers/servers.tarnwick.hcl", "earlier\n"}}},
      {"control characters from the store and the CSV files are escaped on the terminal",
       [](const TempDir& t) {
         copyConfig(t, "three_servers_one_credential");
         // The first row has a single field and is skipped, yet it counts towards "ignored
         // backups: 2", as the count is printed before the rows are turned into a map. Its text
         // still reaches the terminal through the skip message, so it needs escaping too.
         t.write("config/ignoredBackups.csv", "\x1b[2J\nx,db\x1b[31m\a,Nightly\x1b]0;\a\n");
         t.write("config/connections.json",
                 R"({"servers": {"1": {"serverKey": "k", "FQDN": "db\u001b[31m\u0007\r"}}})");
       },
       1,
       kHead +
           "DATE TIME AG names: 2\n"
           "DATE TIME connections: 1\n"
           "DATE TIME ignored backups: 2\n"
           "DATE TIME ERROR: skipped: [\\x1b[2J]\n"
           "DATE TIME map[db\\x1b[31m\\a:[Nightly\\x1b]0;\\a]]\n"
           "DATE TIME fqdn: db\\x1b[31m\\a\\r\n"
           "DATE TIME doconnections: readback: <DIR>/servers/servers.tarnwick.hcl: server \"db\\u001b[31m\\u0007\\r\": "
           "label: \"db\\u001b[31m\\u0007\\r\" would not read back unchanged: it holds a control character U+001B at "
           "character 3, which the configuration format cannot hold; remove or replace it\n",
       {{"servers/ag_names.hcl", threeServersAG}, {"servers/servers.tarnwick.hcl", std::nullopt}}},
      {"an empty FQDN writes no server file",
       [](const TempDir& t) {
         copyConfig(t, "three_servers_one_credential");
         // Server "b" has no FQDN. An empty name sorts ahead of every other, so rendering fails on
         // it first, and that is why no "fqdn: a" line is expected although "a" is complete.
         t.write("config/connections.json",
                 "{\"servers\": {\"a\": {\"serverKey\": \"a\", \"FQDN\": \"a\"}, \"b\": {\"serverKey\": \"b\"}}}");
         t.write("config/ignoredBackups.csv", "");
       },
       1,
       kHead + "DATE TIME AG names: 2\n"
               "DATE TIME connections: 2\n"
               "DATE TIME ignored backups: 0\n"
               "DATE TIME map[]\n"
               "DATE TIME doconnections: empty FQDN\n",
       {{"servers/ag_names.hcl", threeServersAG}, {"servers/servers.tarnwick.hcl", std::nullopt}}},
      {"CSV inputs saved with a byte-order mark read as without",
       [](const TempDir& t) {
         copyConfig(t, "three_servers_one_credential");
         // The mark stands directly before a comment line. If it were kept, that line would no
         // longer begin with '#' and would be taken for a row, and the count of 2 would be wrong.
         // The old content is read before the write replaces it.
         t.write("config/ag_names.csv", kBom + "# domain,name,display name\n" + t.read("config/ag_names.csv"));
         t.write("config/ignoredBackups.csv", kBom + t.read("config/ignoredBackups.csv"));
       },
       0,
       kHead + kThreeServersLines,
       {{"servers/ag_names.hcl", threeServersAG}, {"servers/servers.tarnwick.hcl", threeServersHcl}}},
      {"a UTF-16 ag_names.csv is refused as not UTF-8",
       [](const TempDir& t) {
         copyConfig(t, "three_servers_one_credential");
         // The length is given because the text holds NUL bytes, at which the one-argument
         // constructor would stop. The literal is split after \xFE because 'C' is a hex digit and
         // would otherwise be drawn into the escape.
         t.write("config/ag_names.csv", std::string("\xFF\xFE"
                                                    "C\0,\0",
                                                    6));
         t.write("servers/ag_names.hcl", "earlier\n");
       },
       1,
       kHead + "DATE TIME doagnames: fileio.readconfigcsv: <DIR>/config/ag_names.csv is not UTF-8 text: it starts with "
               "a UTF-16 byte-order mark; save it as UTF-8\n",
       {{"servers/ag_names.hcl", "earlier\n"}}},
      {"a UTF-16 store without a byte-order mark is refused as not UTF-8",
       [](const TempDir& t) {
         copyConfig(t, "three_servers_one_credential");
         // Four bytes: '{', NUL, '}', NUL. The first NUL is byte 2, counting from 1, as the
         // message says. The AG names come from another file and are done by then, so that output
         // is expected in full.
         t.write("config/connections.json", std::string("{\0}\0", 4));
       },
       1,
       kHead + "DATE TIME AG names: 2\n"
               "DATE TIME doconnections: app.readconnections: unmarshal: <DIR>/config/connections.json is not UTF-8 "
               "text: byte 2 is a NUL byte, as in UTF-16 text; save it as UTF-8\n",
       {{"servers/ag_names.hcl", threeServersAG}, {"servers/servers.tarnwick.hcl", std::nullopt}}},
      {"a store with a byte-order mark, an out-of-range number and a lone surrogate",
       [](const TempDir& t) {
         copyConfig(t, "three_servers_one_credential");
         t.write("config/ignoredBackups.csv", "");
         // 1e400 is beyond the range of a double, but it belongs to a member the export doesn't
         // use and must not fail the run. The lone surrogate in the friendly name becomes U+FFFD,
         // the bytes EF BF BD in the expected text. The line break inside the raw string is
         // ordinary JSON white space.
         t.write("config/connections.json", kBom + R"({"unknownMember": 1e400, "servers": {"1": {"serverKey": "k",
                 "FQDN": "db", "friendlyName": "x\ud800y", "login": "x\udc00"}}})");
       },
       0,
       kHead + "DATE TIME AG names: 2\nDATE TIME connections: 1\nDATE TIME ignored backups: 0\nDATE TIME map[]\n"
               "DATE TIME fqdn: db\n",
       {{"servers/servers.tarnwick.hcl",
         "defaults {\n}\n\nserver \"db\" {\n  display_name = \"x\xEF\xBF\xBDy\"\n  key          = \"k\"\n}\n\n"}}},
      {"links at the outputs are written through and kept",
       [](const TempDir& t) {
         copyConfig(t, "three_servers_one_credential");
         t.write("shared/ag.hcl", "earlier\n");
         // A relative target is resolved from the folder of the link, so from `servers` this leads
         // to shared/ag.hcl in the temporary folder. The other link is absolute, so both kinds are
         // covered.
         link(t, "../shared/ag.hcl", "servers/ag_names.hcl");
         link(t, t.path("shared/servers.hcl"), "servers/servers.tarnwick.hcl");  // dangling: made
       },
       0,
       kHead + kThreeServersLines,
       {{"shared/ag.hcl", threeServersAG}, {"shared/servers.hcl", threeServersHcl}},
       false,
       [](const TempDir& t) {
         EXPECT_EQ(linkText(t, "servers/ag_names.hcl"), "../shared/ag.hcl");
         EXPECT_EQ(linkText(t, "servers/servers.tarnwick.hcl"), t.path("shared/servers.hcl"));
         // Two entries are the two outputs themselves: no temporary file from the atomic write may
         // stay behind in the folder the links point to.
         EXPECT_EQ(std::distance(stdfs::directory_iterator(t.path("shared")), stdfs::directory_iterator()), 2);
       }},
      {"a dangling ignoredBackups.csv is absent: the .txt is read",
       [](const TempDir& t) {
         copyConfig(t, "three_servers_one_credential");
         // The list is moved, not changed, so the output can match the usual one only if the .txt
         // file was really read.
         stdfs::rename(t.path("config/ignoredBackups.csv"), t.path("config/ignoredBackups.txt"));
         link(t, "gone.csv", "config/ignoredBackups.csv");
       },
       0,
       kHead + kThreeServersLines,
       {{"servers/servers.tarnwick.hcl", threeServersHcl}}},
      {"a dangling ag_names.csv is absent",
       [](const TempDir& t) {
         copyConfig(t, "three_servers_one_credential");
         // The file must go first, since a link can't be created over an existing name. The
         // message then says "stat" where the one for a plainly missing file says "lstat": the
         // link itself exists and its target doesn't.
         stdfs::remove(t.path("config/ag_names.csv"));
         link(t, "gone.csv", "config/ag_names.csv");
       },
       1,
       kHead + "DATE TIME doagnames: fileio.readconfigcsv: os.stat: stat <DIR>/config/ag_names.csv: no such file or "
               "directory\n",
       {{"servers/ag_names.hcl", std::nullopt}}},
      {"a dangling connections.json is absent: the empty store is made through it",
       [](const TempDir& t) {
         copyConfig(t, "three_servers_one_credential");
         stdfs::remove(t.path("config/connections.json"));
         t.write("config/ignoredBackups.csv", "");
         // The empty store must appear at the target, config/store.json, and the link must
         // survive; replacing the link with a regular file would fail the check at the end of this
         // row.
         link(t, "store.json", "config/connections.json");
       },
       0,
       kHead + "DATE TIME AG names: 2\nDATE TIME connections: 0\nDATE TIME ignored backups: 0\nDATE TIME map[]\n",
       {{"config/store.json", "{\n\t\"servers\": {}\n}"}, {"servers/servers.tarnwick.hcl", "defaults {\n}\n\n"}},
       false,
       [](const TempDir& t) { EXPECT_EQ(linkText(t, "config/connections.json"), "store.json"); }},
  };
  for (const auto& s : scenarios) {
    SCOPED_TRACE(s.name);
    TempDir t;
    t.copyFile(kProgram, "hclexport");
    s.setup(t);
    // The arguments are expected to have no effect. Starting in "/" shows that the paths come from
    // the program's own folder and not from the working directory.
    const auto exit = testsupport::runProgram(t.path("hclexport"), {"ignored", "--arguments"}, "/");
    // The status means something only after a normal exit. A failed ASSERT leaves the whole test,
    // so the remaining scenarios are then not run.
    ASSERT_TRUE(exit.exited);
    EXPECT_EQ(exit.status, s.status);
    EXPECT_EQ(mask(exit.err, t.path()), s.err);
    EXPECT_EQ(exit.out, "");
    // Looks at the unmasked text, so masking can't hide a leaked password. The files are searched
    // for the same marker below.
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
      // The mask drops the set-id and sticky bits; the remaining nine must be exactly 0700, with
      // nothing for group or others.
      EXPECT_EQ(stdfs::status(t.path("servers")).permissions() & stdfs::perms::all, stdfs::perms::owner_all);
    }
    if (s.check) s.check(t);
  }
}

constexpr unsigned kOther = 65534;  // the unprivileged "nobody" of most systems

// A file its user may not write is never replaced, not even the other one:
// both are checked before either is written. As root every file is
// writable, so there the folder goes to another user who runs the export.
TEST(Program, ReadOnlyOutputsAreKept) {
  // Permission bits don't stop root from writing, so the test takes two paths: an ordinary user
  // runs the program directly, root runs it through setpriv under another identity.
  const bool root = ::geteuid() == 0;
  const std::string setpriv = "/usr/bin/setpriv";
  if (root && !stdfs::exists(setpriv)) GTEST_SKIP() << "running as another user needs " << setpriv;
  struct Case {
    const char* readOnly;
    std::string err;
  };
  // The expected text ends right after the three opening lines, without an "AG names" count: the
  // refusal comes before any input is reported, even when the server list, written last, is the
  // read-only one.
  const Case cases[] = {
      {"servers/servers.tarnwick.hcl",
       kHead + "DATE TIME doconnections: os.writefile: open <DIR>/servers/servers.tarnwick.hcl: permission denied\n"},
      {"servers/ag_names.hcl",
       kHead + "DATE TIME doagnames: os.writefile: open <DIR>/servers/ag_names.hcl: permission denied\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.readOnly);
    TempDir t;
    t.copyFile(kProgram, "hclexport");
    copyConfig(t, "three_servers_one_credential");
    t.write("servers/ag_names.hcl", "earlier ag\n");
    t.write("servers/servers.tarnwick.hcl", "earlier servers\n");
    // Replaces the mode as a whole, giving 0444, so the owner loses write permission as well.
    stdfs::permissions(t.path(c.readOnly),
                       stdfs::perms::owner_read | stdfs::perms::group_read | stdfs::perms::others_read);
    Exit exit;
    if (root) {
      // The iterator yields what is inside the folder but not the folder itself, which is why that
      // gets its own chown below. lchown acts on a link rather than on its target.
      for (const auto& e : stdfs::recursive_directory_iterator(t.path()))
        ASSERT_EQ(::lchown(e.path().c_str(), kOther, kOther), 0);
      ASSERT_EQ(::chown(t.path().c_str(), kOther, kOther), 0);
      // Clearing the supplementary groups keeps the process from holding on to root's group
      // rights, which could otherwise grant access the test means to withhold.
      exit = testsupport::runProgram(setpriv,
                                     {"--reuid=" + std::to_string(kOther), "--regid=" + std::to_string(kOther),
                                      "--clear-groups", t.path("hclexport")},
                                     "/");
    } else {
      exit = testsupport::runProgram(t.path("hclexport"), {}, "/");
    }
    ASSERT_TRUE(exit.exited);
    EXPECT_EQ(exit.status, 1);
    EXPECT_EQ(mask(exit.err, t.path()), c.err);
    EXPECT_EQ(t.read("servers/ag_names.hcl"), "earlier ag\n");
    EXPECT_EQ(t.read("servers/servers.tarnwick.hcl"), "earlier servers\n");
    // The file count shows that the refused run left no temporary file beside the two outputs.
    EXPECT_EQ(std::distance(stdfs::directory_iterator(t.path("servers")), stdfs::directory_iterator()), 2);
  }
}

// Replaced files keep owner, group and mode: a service account that reads
// its configuration through its group still can after an export by root.
TEST(Program, ReplacedFilesKeepOwnerGroupAndMode) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving files to another user needs root";
  TempDir t;
  t.copyFile(kProgram, "hclexport");
  copyConfig(t, "three_servers_one_credential");
  t.write("servers/ag_names.hcl", "earlier\n");
  t.write("servers/servers.tarnwick.hcl", "earlier\n");
  // The two files get different owners and modes, so a run that applied one fixed setting to both
  // outputs would fail. Mode 0604 is deliberately uncommon: others may read, the group may not.
  ASSERT_EQ(::chown(t.path("servers/servers.tarnwick.hcl").c_str(), 0, kOther), 0);
  ASSERT_EQ(::chmod(t.path("servers/servers.tarnwick.hcl").c_str(), 0640), 0);
  ASSERT_EQ(::chown(t.path("servers/ag_names.hcl").c_str(), kOther, kOther), 0);
  ASSERT_EQ(::chmod(t.path("servers/ag_names.hcl").c_str(), 0604), 0);
  const auto exit = testsupport::runProgram(t.path("hclexport"), {}, "/");
  ASSERT_TRUE(exit.exited);
  ASSERT_EQ(exit.status, 0) << exit.err;
  // Proves that the file really was rewritten; otherwise unchanged ownership and mode would say
  // nothing.
  EXPECT_EQ(t.read("servers/ag_names.hcl"), fixture("three_servers_one_credential/servers/ag_names.hcl"));
  struct Want {
    const char* rel;
    unsigned uid, gid, mode;
  };
  for (const Want& w :
       {Want{"servers/servers.tarnwick.hcl", 0, kOther, 0640}, Want{"servers/ag_names.hcl", kOther, kOther, 0604}}) {
    struct stat st {};
    ASSERT_EQ(::stat(t.path(w.rel).c_str(), &st), 0);
    // Joined into one text so that a failure shows all three values together. The mask removes the
    // file type and keeps the permission, set-id and sticky bits. The numbers print in decimal:
    // 0640 appears as 416 and 0604 as 388.
    EXPECT_EQ(std::to_string(st.st_uid) + ":" + std::to_string(st.st_gid) + " " + std::to_string(st.st_mode & 07777),
              std::to_string(w.uid) + ":" + std::to_string(w.gid) + " " + std::to_string(w.mode))
        << w.rel;
  }
}

// The linter line as the console log writes it: padded to 44 code points.
std::string infoLine(const std::string& msg) {
  std::string padded = msg;
  // size() counts bytes, which equals code points as long as the message is ASCII, as both
  // messages passed here are. A longer message is left uncut.
  if (padded.size() < 44) padded.append(44 - padded.size(), ' ');
  return "\x1b[36mINFO\x1b[0m[TT:TT:TT] " + padded + " \n";
}

// What the export writes, the linter reads: no findings, every block counted.
TEST(Program, LinterReadsTheResult) {
  struct Case {
    std::string config;  // a folder holding the legacy files
    std::string counts;
  };
  // The number of instances must equal the number of servers in each configuration, and the two
  // files are the two outputs of the export.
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
    // Both programs run in the temporary folder. The linter reports its path as the relative
    // 'servers', so its working directory has to be the one that holds the exported folder.
    const auto exported = testsupport::runProgram(t.path("hclexport"), {}, t.path());
    ASSERT_TRUE(exported.exited);
    ASSERT_EQ(exported.status, 0) << exported.err;

    testsupport::Child linter(t.path("linter"), {}, t.path());
    linter.waitForOutput("(files: ", std::chrono::seconds(30));
    // Waits for the rest of the line, so that the signal can't cut it short. The counts text is 31
    // characters long and padded to 44, which leaves 13 spaces before the closing " \n"; counts of
    // more digits would need another number here.
    linter.waitForOutput(")" + std::string(13, ' ') + " \n", std::chrono::seconds(1));
    linter.signal(SIGTERM);
    const auto linted = linter.wait(std::chrono::seconds(30));
    // Exactly two lines are allowed, the start message and the counts, so any finding the linter
    // printed would fail the comparison.
    EXPECT_EQ(testsupport::maskClock(linted.out),
              infoLine("linter: path: 'servers', poll: 1s  tick: 1m0s") + infoLine(c.counts));
  }
}

}  // namespace
}  // namespace hclexport
