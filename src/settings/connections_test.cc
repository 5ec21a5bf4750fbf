/*
 * Exercises the connections store at three levels: decoding JSON text, encoding a store to bytes,
 * and reading through a file system. Stores are compared as text: dump flattens one into lines,
 * and outcome puts a read's error in front, so a case states the error and the surviving data
 * together. The decode table and the read failures work in memory, while the golden layout and the
 * file-creation test go through the real file system.
 */
#include "settings/connections.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "testsupport/memory_fs.h"
#include "testsupport/temp_dir.h"

namespace settings {
namespace {

using testsupport::MemoryFs;
using testsupport::native;
using testsupport::TempDir;

// Elements are joined by commas without quoting, so {"a", "b"} gives "[a,b]" and an empty list
// gives "[]".
std::string list(const std::vector<std::string>& l) {
  std::string out = "[";
  for (size_t i = 0; i < l.size(); ++i) out += (i ? "," : "") + l[i];
  return out + "]";
}

// The store, one entry per line, the fields that differ from their empty value.
std::string dump(const Connections& c) {
  std::string out;
  // The maps iterate in key order, so expected texts are sorted by key wherever an entry stood in
  // the document.
  for (const auto& [k, v] : c.SQLCredentials) {
    // The key is printed even when unset; it then shows as the all-zero UUID, as in the case with
    // a numeric credentialKey.
    out += "credential " + k + ": key=" + v.CredentialKey.String();
    if (!v.Name.empty()) out += " name=" + v.Name;
    if (!v.Login.empty()) out += " login=" + v.Login;
    if (!v.Password.empty()) out += " password=" + v.Password;
    out += "\n";
  }
  for (const auto& [k, s] : c.SQLServers) {
    out += "server " + k + ":";
    // Empty text prints nothing, so a member that was absent and one that was set to "" look the
    // same in a dump.
    auto field = [&](const char* name, const std::string& value) {
      if (!value.empty()) out += std::string(" ") + name + "=" + value;
    };
    field("serverKey", s.ServerKey);
    field("FQDN", s.FQDN);
    field("friendlyName", s.FriendlyName);
    if (s.TrustedConnection) out += " trusted";
    field("credentialKey", s.CredentialKey);
    field("login", s.Login);
    field("password", s.Password);
    if (!s.Tags.empty()) out += " tags=" + list(s.Tags);
    field("connectionString", s.CustomConnectionString);
    if (s.IgnoreBackups) out += " ignoreBackups";
    // Tests the optional, not the list: an empty list prints "[]" and an absent one prints
    // nothing. Tags above have no such distinction.
    if (s.IgnoreBackupsList) out += " ignoreBackupsList=" + list(*s.IgnoreBackupsList);
    out += "\n";
  }
  return out;
}

// Entries apply in document order. In the case with two "servers" objects, the first leaves b, a
// and d; the second drops a, adds c, sets a again with FQDN 2, drops b, adds 0, then drops c and
// sets it anew. What remains is 0, a, c and d. A repeated entry replaces the earlier one whole, so
// the FQDN "first" is gone, while repeated members inside one entry override singly.
TEST(Decode, Rules) {
  struct Case {
    const char* name;
    std::string json;
    std::string store;
    std::string error;  // "" for success
  };
  // The canonical spelling. The "all members" case supplies the same key in capitals without
  // hyphens and expects this form back, so keys are normalized when read.
  const std::string key = "3f2b8c4e-5a6d-4e7f-8a9b-0c1d2e3f4a5b";
  const Case cases[] = {
      {"only null", "null", "", ""},
      {"empty object", "{}", "", ""},
      {"servers null, no credentials", R"({"servers": null})", "", ""},
      {"all members",
       R"({"credentials": {"c": {"credentialKey": "3F2B8C4E5A6D4E7F8A9B0C1D2E3F4A5B", "name": "svc", "login": "l", "password": "pw"}},
           "servers": {"s": {"serverKey": "k", "FQDN": "h", "friendlyName": "F", "trustedConnection": true,
             "credentialKey": "x", "login": "l", "password": "pw", "tags": ["a", "b"], "connectionString": "cs",
             "IgnoreBackups": true, "IgnoreBackupsList": ["d"], "other": 5}}})",
       "credential c: key=" + key +
           " name=svc login=l password=pw\n"
           "server s: serverKey=k FQDN=h friendlyName=F trusted credentialKey=x login=l password=pw tags=[a,b] "
           "connectionString=cs ignoreBackups ignoreBackupsList=[d]\n",
       ""},
      {"member names in any letter case",
       R"({"SERVERS": {"s": {"fqdn": "h", "ignorebackups": true, "IGNOREBACKUPSLIST": []}}})",
       "server s: FQDN=h ignoreBackups ignoreBackupsList=[]\n", ""},
      {"later duplicate entry wins whole",
       R"({"servers": {"s": {"FQDN": "first"}, "t": {}, "s": {"serverKey": "second"}}})",
       "server s: serverKey=second\nserver t:\n", ""},
      {"later duplicate member wins, null leaves text",
       R"({"servers": {"s": {"FQDN": "a", "fqdn": "b", "serverKey": "k", "serverKey": null}}})",
       "server s: serverKey=k FQDN=b\n", ""},
      {"null empties lists",
       R"({"servers": {"s": {"tags": ["a"], "tags": null, "IgnoreBackupsList": ["x"], "IgnoreBackupsList": null}}})",
       "server s:\n", ""},
      {"a second object of entries applies over the first, in document order",
       R"({"servers": {"b": {}, "a": {"FQDN": "1"}, "d": {}}, "servers": {"a": null, "c": {}, "a": {"FQDN": "2"},
           "b": null, "0": {"FQDN": "3"}, "c": null, "c": {"FQDN": "4"}}})",
       "server 0: FQDN=3\nserver a: FQDN=2\nserver c: FQDN=4\nserver d:\n", ""},
      {"null entries are dropped", R"({"servers": {"s": {"FQDN": "h"}, "s": null, "t": null, "u": {}}})", "server u:\n",
       ""},
      {"wrong kind reported, the rest decoded",
       R"({"servers": {"s": {"trustedConnection": "yes", "FQDN": "h", "tags": "t", "serverKey": "k"}}})",
       "server s: serverKey=k FQDN=h\n",
       "json: cannot decode a string into SQLServer.trustedConnection, which takes a boolean"},
      {"wrong kind of entry skipped", R"({"servers": {"s": 5, "t": {"FQDN": "h"}}})", "server t: FQDN=h\n",
       "json: cannot decode a number into Connections.servers entry, which takes an object"},
      {"top level of the wrong kind", "[1]", "",
       "json: cannot decode an array into Connections, which takes an object"},
      {"credential key of the wrong kind", R"({"credentials": {"c": {"credentialKey": 7, "name": "n"}}})",
       "credential c: key=00000000-0000-0000-0000-000000000000 name=n\n",
       "json: cannot decode a number into SQLCredential.credentialKey, which takes a UUID string"},
      {"bad credential key stops at once",
       R"({"servers": {"s": {"FQDN": "h"}}, "credentials": {"a": {"credentialKey": ")" + key +
           R"(", "name": "one"}, "b": {"name": "two", "credentialKey": ""}, "c": {}}, "servers": {"t": {}}})",
       "credential a: key=" + key + " name=one\nserver s: FQDN=h\n", "uuid: incorrect UUID length: "},
      {"malformed stores nothing", R"({"servers": {"s": {"FQDN": "h"}}, )", "",
       "parse error at line 1, column 35: syntax error while parsing object key - unexpected end of input; "
       "expected string literal"},
      {"the text at a fault is not shown", R"({"servers": {"s": {"password": "hunter2)", "",
       "parse error at line 1, column 40: syntax error while parsing value - invalid string: missing closing quote"},
      {"nesting too deep", std::string(1001, '[') + std::string(1001, ']'), "",
       "json: nesting deeper than 1000 levels"},
      {"deep nesting in an unknown member", R"({"x": )" + std::string(999, '[') + std::string(999, ']') + "}", "", ""},
      {"numbers out of range in unused members are ignored",
       R"({"unknownMember": 1e400, "servers": {"s": {"FQDN": "h", "other": -1E+400, "more": [)" +
           std::string(400, '9') + R"(, 1e-400]}}})",
       "server s: FQDN=h\n", ""},
      {"a number out of range in a used member is a kind mismatch",
       R"({"servers": {"s": {"trustedConnection": 1e400, "FQDN": "h"}}})", "server s: FQDN=h\n",
       "json: cannot decode a number into SQLServer.trustedConnection, which takes a boolean"},
      {"the parser's positions stay true after a number is replaced", R"({"x": 1e400, "servers": {)", "",
       "parse error at line 1, column 26: syntax error while parsing object key - unexpected end of input; "
       "expected string literal"},
      {"a malformed number is still refused", R"({"x": 1e400e1})", "", "number overflow"},
      {"lone surrogates become U+FFFD, pairs stay",
       R"({"servers": {"s": {"login": "x\ud800y", "FQDN": "\uDC00\ud83d\ude00\ud800\ud800\udc00z",
           "\ud800": 1}}})",
       "server s: FQDN=\xEF\xBF\xBD\xF0\x9F\x98\x80\xEF\xBF\xBD\xF0\x90\x80\x80z login=x\xEF\xBF\xBDy\n", ""},
      {"a byte-order mark before the store",
       "\xEF\xBB\xBF"
       R"({"servers": {"s": {"FQDN": "h"}}})",
       "server s: FQDN=h\n", ""},
      {"empty input", "", "",
       "parse error at line 1, column 1: syntax error while parsing value - unexpected end of input; expected '[', "
       "'{', or a literal"},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh store, because decode adds to the one it is handed.
    Connections store;
    auto st = decode(c.json, store);
    EXPECT_EQ(st.ok() ? "" : st.error().text(), c.error) << c.name;
    // Compared after failures too, since a failed decode may leave data behind. With the bad
    // credential key, credential "a" and server "s" stay, but "c" and server "t", which come later
    // in the document, never arrive.
    EXPECT_EQ(dump(store), c.store) << c.name;
  }
}

// Fixes the file's exact bytes, so a change to member order, indentation or escaping fails here.
// The three servers differ in how much they fill in, to show which members are left out.
TEST(Encode, GoldenFileLayout) {
  Connections c;
  auto key = ParseUUID("3f2b8c4e-5a6d-4e7f-8a9b-0c1d2e3f4a5b");
  ASSERT_TRUE(key.ok());
  // The quote and the backslash in the password must be escaped in the JSON text.
  c.SQLCredentials["c1"] = SQLCredential{*key, "svc-monitor", "monitor", "p\"w\\d"};
  c.SQLCredentials["c2"] = SQLCredential{};
  SQLServer db01;
  db01.ServerKey = "db01";
  db01.FQDN = "db01.corp.test";
  // Mixes a control character, a tab, a line feed and a two-byte UTF-8 letter, which between them
  // cover the escapes and the text beyond ASCII.
  db01.FriendlyName = "Orders \x01\ttab\nline caf\xC3\xA9";
  db01.CredentialKey = key->String();
  db01.Login = "sa";
  db01.Password = "secret";
  db01.Tags = {"prod", "orders"};
  db01.CustomConnectionString = "Server=db01;Encrypt=true";
  db01.IgnoreBackups = true;
  db01.IgnoreBackupsList = std::vector<std::string>{"Staging", "Archive"};
  c.SQLServers["db01"] = db01;
  SQLServer reports;
  reports.ServerKey = "sql02-reports";
  reports.FQDN = "SQL02\\REPORTS";
  reports.TrustedConnection = true;
  // Present but empty, unlike web03's list below, which stays absent and is written as null.
  reports.IgnoreBackupsList = std::vector<std::string>{};
  // Added after db01 but ahead of it in the map, because capital letters sort before small ones.
  c.SQLServers["SQL02\\REPORTS"] = reports;
  SQLServer web03;
  web03.ServerKey = "web03";
  web03.FQDN = "web03.corp.test";
  c.SQLServers["web03"] = web03;

  auto golden =
      platform::osFileSystem().readFile(std::string(TW_SOURCE_DIR) + "/src/settings/testdata/connections.json");
  // Has to stop the test on failure, as the lines below dereference the result.
  ASSERT_TRUE(golden.ok());
  EXPECT_EQ(encode(c), *golden);

  // Reading the file back gives the same store.
  Connections back;
  auto st = decode(*golden, back);
  ASSERT_TRUE(st.ok()) << st.error().text();
  // Encoding again catches what dump cannot show, such as an empty list turned into an absent one
  // in a member where dump prints neither.
  EXPECT_EQ(encode(back), *golden);
  EXPECT_EQ(dump(back), dump(c));
}

// An empty store still writes its "servers" object but leaves "credentials" out.
TEST(Encode, EmptyStoreBytes) { EXPECT_EQ(encode(newConnections()), std::string("{\n\t\"servers\": {}\n}")); }

// The outcome of one read: the error text or "ok", then the store.
std::string outcome(const ReadResult& r) {
  // "ok" and a line feed with nothing after them mean a read without error that gave an empty
  // store.
  return (r.error ? r.error->text() : std::string("ok")) + "\n" + dump(r.connections);
}

TEST(ReadConnections, MissingFileIsCreatedThenRead) {
  TempDir t;
  // Needed because save does not create the config folder; without it the first read would report
  // an error.
  t.mkdir("config");
  auto& fs = platform::osFileSystem();
  EXPECT_EQ(outcome(ReadConnections(fs, t.path())), "ok\n");
  EXPECT_EQ(t.read("config/connections.json"), "{\n\t\"servers\": {}\n}");
#ifndef _WIN32
  // Windows keeps no owner-only permission bits to compare.
  struct stat st {};
  ASSERT_EQ(::stat(t.path("config/connections.json").c_str(), &st), 0);
  // The mask drops the file-type bits that st_mode also carries.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
#endif
  // The file exists now, so this call reads and decodes it instead of saving a new one.
  EXPECT_EQ(outcome(ReadConnections(fs, t.path())), "ok\n");
}

// Each block makes ReadConnections stop at a different step. The prefixes in the error text name
// the steps passed on the way out, outermost first.
TEST(ReadConnections, Failures) {
  const std::string store = native("/w/config/connections.json");
  {
    // The look-up finds nothing, so the read turns into a save, and that write fails for lack of a
    // folder. Hence both "save:" and "writefile:" stand before the reason.
    MemoryFs fs;  // no config folder: nothing is created
    fs.dir("/w");
    EXPECT_EQ(outcome(ReadConnections(fs, native("/w"))),
              "save: writefile: open " + store + ": no such file or directory\n");
    EXPECT_FALSE(fs.exists("/w/config"));
  }
  {
    MemoryFs fs;
    // Fails before a path is built, so the file system stays unused and the reason is passed on
    // behind its prefix.
    base::Result<std::string> noFolder = base::Fail(base::Error("readlink /proc/self/exe: permission denied"));
    EXPECT_EQ(outcome(ReadConnections(fs, noFolder)), "executableFolder: readlink /proc/self/exe: permission denied\n");
  }
  {
    MemoryFs fs;
    fs.dir("/w");
    fs.dir("/w/config");
    // A folder in the file's place counts as found, so no new store is saved and the failure comes
    // from reading it.
    fs.dir("/w/config/connections.json");
    EXPECT_EQ(outcome(ReadConnections(fs, native("/w"))), "readfile: read " + store + ": is a directory\n");
  }
  {
    MemoryFs fs;
    // An empty file is not a missing one: it is not replaced by an empty store, and decode refuses
    // its text.
    fs.write("/w/config/connections.json", "");
    EXPECT_EQ(outcome(ReadConnections(fs, native("/w"))),
              "unmarshal: parse error at line 1, column 1: syntax error while parsing value - unexpected end of "
              "input; expected '[', '{', or a literal\n");
  }
  {
    MemoryFs fs;  // saved as UTF-16
    // The length is given because the text holds zero bytes: FF FE, then "{" and "}" with a zero
    // after each, 6 bytes in all. Without it the string would end at the first zero.
    fs.write("/w/config/connections.json", std::string("\xFF\xFE{\0}\0", 6));
    EXPECT_EQ(
        outcome(ReadConnections(fs, native("/w"))),
        "unmarshal: " + store + " is not UTF-8 text: it starts with a UTF-16 byte-order mark; save it as UTF-8\n");
  }
  {
    MemoryFs fs;
    // The mismatch leaves trustedConnection false but keeps the other members, so the caller gets
    // a usable server beside the error. The error names the kind and the member, not the value.
    fs.write("/w/config/connections.json",
             R"({"servers": {"s": {"FQDN": "h", "trustedConnection": "yes", "password": "hunter2"}}})");
    EXPECT_EQ(outcome(ReadConnections(fs, native("/w"))),
              "unmarshal: json: cannot decode a string into SQLServer.trustedConnection, which takes a boolean\n"
              "server s: FQDN=h password=hunter2\n");
  }
}

}  // namespace
}  // namespace settings
