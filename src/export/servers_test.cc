/*
 * Checks what exportServers prints and returns for stores of servers and credentials built in
 * memory. The helpers make the entries, store() files them under made-up map keys, and outcome()
 * runs the export and joins its messages and its result into one string. One test compares that
 * string with printed lines plus a golden file, the other with texts held in a table. The table
 * test also searches each result for the passwords the helpers put into the entries.
 */
#include "export/servers.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace hclexport {
namespace {

// The readback errors begin with this path, so the expected texts of those cases repeat it and
// have to change along with it.
const std::string kPath = "/x/servers/servers.tarnwick.hcl";
// Credentials are matched on the lower-case text of their key without braces; one capital letter
// here and the cases that expect a credential line would lose it.
const char* const kCredKey = "3f2b8c4e-5a6d-4e7f-8a9b-0c1d2e3f4a5b";

settings::SQLServer server(std::string fqdn, std::string key, std::string friendly = "",
                           std::vector<std::string> tags = {}, std::string credentialKey = "") {
  settings::SQLServer s;
  s.FQDN = std::move(fqdn);
  s.ServerKey = std::move(key);
  s.FriendlyName = std::move(friendly);
  s.Tags = std::move(tags);
  s.CredentialKey = std::move(credentialKey);
  s.Login = "sa";
  // Shares the words must-not-show with the credential's password, so one search in Cases covers
  // both.
  s.Password = "pw-must-not-show";
  return s;
}

settings::SQLCredential credential(const std::string& key, std::string name) {
  settings::SQLCredential c;
  auto uuid = settings::ParseUUID(key);
  EXPECT_TRUE(uuid.ok()) << key;
  // EXPECT_TRUE does not end the helper, so the result is tested again before it is dereferenced.
  // A malformed key fails the test and leaves CredentialKey at its default.
  if (uuid) c.CredentialKey = *uuid;
  c.Name = std::move(name);
  c.Login = "svc";
  c.Password = "cred-pw-must-not-show";
  return c;
}

// The map keys only number the entries, so they say nothing about addresses: alpha, Zeta, Beta
// become k0, k1, k2, yet the expected order is Beta, Zeta, alpha. Two servers with the same FQDN
// would both be kept.
settings::Connections store(std::vector<settings::SQLServer> servers, std::vector<settings::SQLCredential> creds = {}) {
  settings::Connections c;
  for (size_t i = 0; i < servers.size(); ++i) c.SQLServers["k" + std::to_string(i)] = std::move(servers[i]);
  for (size_t i = 0; i < creds.size(); ++i) c.SQLCredentials["c" + std::to_string(i)] = std::move(creds[i]);
  return c;
}

// The printed messages (each with a line feed), then the file's text or
// "error: " and the error's text.
std::string outcome(const settings::Connections& s, const BackupMap& bumap) {
  std::string out;
  const Print print = [&](std::string_view m) { out.append(m).push_back('\n'); };
  auto text = exportServers(kPath, s, bumap, print);
  // Whatever stands before this mark was printed during the call, also when the call failed:
  // "fqdn: a\n--\nerror: empty server key" shows one server announced before the error.
  out += "--\n";
  out += text ? *text : "error: " + text.error().text();
  return out;
}

// A file that cannot be opened gives an empty string, so a wrong name shows up as a text mismatch
// and not as a read error. Binary mode keeps the line ends as they are stored.
std::string golden(const std::string& name) {
  std::ifstream in(std::string(TW_SOURCE_DIR) + "/src/export/testdata/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(ExportServers, ThreeServersOneCredential) {
  auto s = store({server("db01.corp.test", "db01", "Orders", {"prod", "orders"}, kCredKey),
                  server("web03.corp.test", "web03"), server("SQL02\\REPORTS", "sql02-reports")},
                 {credential(kCredKey, "svc-monitor")});
  // The name is doubled twice over: the literal holds two backslashes, the form the export prints,
  // while the server's own FQDN holds one.
  const BackupMap bumap = {{"SQL02\\\\REPORTS", {"Staging", "Archive"}}, {"web03.corp.test", {}}};
  EXPECT_EQ(outcome(s, bumap),
            "fqdn: SQL02\\\\REPORTS\n"
            "fqdn: db01.corp.test\n"
            "fqdn: web03.corp.test\n"
            "--\n" +
                golden("three_servers_one_credential/servers/servers.tarnwick.hcl"));
}

TEST(ExportServers, Cases) {
  struct Case {
    const char* name;
    settings::Connections store;
    // Looked up by the address after its backslashes are doubled. A key that fits no server, such
    // as "unused", adds nothing to the text.
    BackupMap bumap;
    std::string want;
  };
  // Addresses sort by byte, so "Zeta" (Z is 0x5A) comes before "alpha" (a is 0x61). "longpref" is
  // exactly eight bytes long, so the three long names differ only past that point. An empty FQDN
  // stops the export before "fqdn: a" is printed, an empty server key only after it. Positions in
  // the readback errors count from 1: in "b\nc" the line break is character 2, and in ["ok",
  // "q\"t"] the fault is in element 2.
  const Case cases[] = {
      {"no servers: the defaults block alone", store({}), {{"unused", {"x"}}}, "--\ndefaults {\n}\n\n"},
      {"byte order of addresses",
       store({server("alpha", "a"), server("Zeta", "z"), server("Beta", "b")}),
       {},
       "fqdn: Beta\nfqdn: Zeta\nfqdn: alpha\n--\n"
       "defaults {\n}\n\n"
       "server \"Beta\" {\n  key = \"b\"\n}\n\n"
       "server \"Zeta\" {\n  key = \"z\"\n}\n\n"
       "server \"alpha\" {\n  key = \"a\"\n}\n\n"},
      {"byte order beyond the first eight bytes",
       store({server("longprefix-b", "b"), server("longpref", "p"), server("longprefix-a", "a")}),
       {},
       "fqdn: longpref\nfqdn: longprefix-a\nfqdn: longprefix-b\n--\n"
       "defaults {\n}\n\n"
       "server \"longpref\" {\n  key = \"p\"\n}\n\n"
       "server \"longprefix-a\" {\n  key = \"a\"\n}\n\n"
       "server \"longprefix-b\" {\n  key = \"b\"\n}\n\n"},
      {"an empty FQDN fails before any server line",
       store({server("a", "a"), server("", "b")}),
       {},
       "--\nerror: empty FQDN"},
      {"an empty server key fails after the lines of the servers before it",
       store({server("a", "a"), server("b", ""), server("c", "c")}),
       {},
       "fqdn: a\n--\nerror: empty server key"},
      {"credential matches only the lower-case text form; an empty name is written",
       store({server("a", "a", "", {}, kCredKey), server("b", "b", "", {}, "3F2B8C4E-5A6D-4E7F-8A9B-0C1D2E3F4A5B"),
              server("c", "c", "", {}, "{3f2b8c4e-5a6d-4e7f-8a9b-0c1d2e3f4a5b}"),
              server("d", "d", "", {}, "00000000-0000-0000-0000-000000000000")},
             {credential(kCredKey, ""), credential("00000000-0000-0000-0000-000000000001", "other")}),
       {},
       "fqdn: a\nfqdn: b\nfqdn: c\nfqdn: d\n--\n"
       "defaults {\n}\n\n"
       "server \"a\" {\n  credential = \"\"\n  key        = \"a\"\n}\n\n"
       "server \"b\" {\n  key = \"b\"\n}\n\n"
       "server \"c\" {\n  key = \"c\"\n}\n\n"
       "server \"d\" {\n  key = \"d\"\n}\n\n"},
      {"tags as stored; backslash names matched after the rewrite; decomposed text composed",
       store({server("host\\inst", "Ke\xCC\x81y", "Cafe\xCC\x81", {"B", "a", "B", "e\xCC\x81"})}),
       {{"host\\\\inst", {"x", "e\xCC\x81"}}},
       "fqdn: host\\\\inst\n--\n"
       "defaults {\n}\n\n"
       "server \"host\\\\inst\" {\n"
       "  display_name        = \"Caf\xC3\xA9\"\n"
       "  tags                = [\"B\", \"a\", \"B\", \"\xC3\xA9\"]\n"
       "  key                 = \"K\xC3\xA9y\"\n"
       "  ignore_backups_list = [\"x\", \"\xC3\xA9\"]\n"
       "}\n\n"},
      {"a label with a line feed would not read back",
       store({server("a", "a"), server("b\nc", "b")}),
       {},
       "fqdn: a\nfqdn: b\nc\n--\n"
       "error: readback: /x/servers/servers.tarnwick.hcl: server \"b\\nc\": label: \"b\\nc\" would not read back "
       "unchanged: it holds a line break at character 2, which the configuration format cannot hold; remove or "
       "replace it"},
      {"a tag with a double quote would break the linter's parse",
       store({server("a", "a", "", {"ok", "q\"t"})}),
       {},
       "fqdn: a\n--\n"
       "error: readback: /x/servers/servers.tarnwick.hcl: server \"a\": tags: [\"ok\", \"q\\\"t\"] would not read "
       "back unchanged: element 2 holds a double quote at character 2, which the configuration format cannot hold; "
       "remove or replace it"},
      {"an ignore-list entry with a tab would come back changed",
       store({server("a", "a")}),
       {{"a", {"x\ty"}}},
       "fqdn: a\n--\n"
       "error: readback: /x/servers/servers.tarnwick.hcl: server \"a\": ignore_backups_list: [\"x\\ty\"] would not "
       "read back unchanged: element 1 holds a tab at character 2, which the configuration format cannot hold; "
       "remove or replace it"},
  };
  for (const auto& c : cases) {
    const std::string got = outcome(c.store, c.bumap);
    EXPECT_EQ(got, c.want) << c.name;
    // Covers the messages and the error text as well as the file text, since outcome() joins them
    // all.
    EXPECT_EQ(got.find("must-not-show"), std::string::npos) << c.name;
  }
}

}  // namespace
}  // namespace hclexport
