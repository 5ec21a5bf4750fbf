// The run against an in-memory file system that can refuse writes: the
// export must leave every earlier output file as it was. (Permission bits
// cannot show this when the tests run as root, so the refusal is injected.)
#include <gtest/gtest.h>

#include <set>

#include "export/run.h"
#include "testsupport/memory_fs.h"

namespace hclexport {
namespace {

using testsupport::MemoryFs;
using testsupport::native;

// Each case starts from the same inputs and the same two earlier output files, and differs just in
// the path whose write is refused. The AG file is written before the server list, so refusing the
// first stops the run ahead of the store, while refusing the second leaves a new AG file beside
// the earlier server list.
TEST(Run, RefusedWritesKeepEarlierFiles) {
  const std::string config = native("/w/config");
  const std::string servers = native("/w/servers");
  const std::string agFile = native("/w/servers/ag_names.hcl");
  const std::string serverFile = native("/w/servers/servers.tarnwick.hcl");

  struct Case {
    const char* name;
    std::set<std::string> refuse;
    std::string messages;
    std::string agNames;
    std::string serverList;
  };
  const std::string head = "hclexport.exe...\n'config' path:  " + config + "\n'servers' path: " + servers + "\n";
  const std::string agText = "ag_name {\n  domain       = \"D\"\n  name         = \"N\"\n  display_name = \"X\"\n}\n\n";
  // In the second case "fqdn: db" comes before the refusal, because the server text is rendered in
  // full, with its progress lines, before the write is tried.
  const Case cases[] = {
      {"ag_names.hcl refused",
       {"/w/servers/ag_names.hcl"},
       head + "AG names: 1\ndoagnames: os.writefile: open " + agFile + ": permission denied\n",
       "earlier ag\n",
       "earlier servers\n"},
      {"servers.tarnwick.hcl refused",
       {"/w/servers/servers.tarnwick.hcl"},
       head + "AG names: 1\nconnections: 1\nignored backups: 0\nmap[]\nfqdn: db\ndoconnections: os.writefile: open " +
           serverFile + ": permission denied\n",
       agText,
       "earlier servers\n"},
      {"nothing refused",
       {},
       head + "AG names: 1\nconnections: 1\nignored backups: 0\nmap[]\nfqdn: db\n",
       agText,
       "defaults {\n}\n\nserver \"db\" {\n  key = \"k\"\n}\n\n"},
  };
  for (const auto& c : cases) {
    MemoryFs fs;
    fs.write("/w/config/ag_names.csv", "D,N,X\n");
    fs.write("/w/config/connections.json",
             R"({"servers": {"1": {"serverKey": "k", "FQDN": "db", "password": "secret-pw"}}})");
    fs.write("/w/servers/ag_names.hcl", "earlier ag\n");
    fs.write("/w/servers/servers.tarnwick.hcl", "earlier servers\n");
    // Set after the seeding above, so the earlier files are in place before refusals begin.
    fs.refuseWrites = c.refuse;
    std::string messages;
    // The two sinks share one string, which keeps the order of the lines. Error lines get an
    // "error: " prefix that no expected text contains, so an unexpected one fails the comparison.
    Logs logs{[&](std::string_view m) { messages.append(m).push_back('\n'); },
              [&](const std::string& m) { messages += "error: " + m + "\n"; }};
    const int status = run(fs, native("/w"), logs);
    EXPECT_EQ(status, c.refuse.empty() ? 0 : 1) << c.name;
    // Being a whole-text comparison, this would also fail if the stored password appeared in a
    // message.
    EXPECT_EQ(messages, c.messages) << c.name;
    EXPECT_EQ(fs.read("/w/servers/ag_names.hcl"), c.agNames) << c.name;
    EXPECT_EQ(fs.read("/w/servers/servers.tarnwick.hcl"), c.serverList) << c.name;
  }
}

TEST(Run, ExecutableFolderNotFoundCreatesNothing) {
  MemoryFs fs;
  std::string messages;
  Logs logs{[&](std::string_view m) { messages.append(m).push_back('\n'); },
            [&](const std::string& m) { messages += "error: " + m + "\n"; }};
  // The folder lookup is handed over as an already failed result, so the run has no base path. It
  // must still print its first line, report the cause and return 1.
  const base::Result<std::string> noFolder = base::Fail(base::Error("readlink /proc/self/exe: permission denied"));
  EXPECT_EQ(run(fs, noFolder, logs), 1);
  EXPECT_EQ(messages, "hclexport.exe...\nconfigpath: executableFolder: readlink /proc/self/exe: permission denied\n");
  // An empty root shows that neither a servers folder nor an empty store was made on the way to
  // the failure.
  auto root = fs.readDir("/");
  ASSERT_TRUE(root.ok());
  EXPECT_TRUE(root->empty());
}

}  // namespace
}  // namespace hclexport
