// The exporter against a file system that fails: a write that stops half
// way or finds the disk full, a read-only servers folder, a folder that
// cannot be made, an input that cannot be read. Each run must end with one
// clear error line and status 1, leave every earlier output file byte for
// byte as it was, and leave no temporary file behind.
#include <gtest/gtest.h>

#include "export/run.h"
#include "hardening/tree.h"
#include "testsupport/faulty_fs.h"
#include "testsupport/testsupport.h"

namespace hardening {
namespace {

using Fault = testsupport::FaultyFileSystem::Fault;
using Op = testsupport::FaultyFileSystem::Op;

const char* const kThreeServers = "src/export/testdata/three_servers_one_credential/";

Tree inputs() {
  Tree t;
  for (const char* name : {"ag_names.csv", "connections.json", "ignoredBackups.csv"})
    t[std::string("config/") + name] = sourceFile(std::string(kThreeServers) + "config/" + name);
  return t;
}

struct Outputs {
  std::string agNames;
  std::string servers;
};

const Outputs kEarlier = {"earlier ag_names.hcl\n", "earlier servers.tarnwick.hcl\n"};

Outputs written() {
  return {sourceFile(std::string(kThreeServers) + "servers/ag_names.hcl"),
          sourceFile(std::string(kThreeServers) + "servers/servers.tarnwick.hcl")};
}

TEST(ExportFaults, OneErrorEarlierFilesKeptNoTemporaries) {
  const auto exe = platform::executableFolder();
  ASSERT_TRUE(exe.ok());
  const std::string config = *exe + "/config";
  const std::string servers = *exe + "/servers";
  const std::string agFile = servers + "/ag_names.hcl";
  const std::string srvFile = servers + "/servers.tarnwick.hcl";

  const std::string head = "hclexport.exe...\n'config' path:  " + config + "\n'servers' path: " + servers + "\n";
  const std::string agDone = "AG names: 2\n";
  const std::string connDone =
      "connections: 3\nignored backups: 4\nERROR: skipped: [bad]\n"
      "map[SQL02\\\\REPORTS:[Staging Archive] web03.corp.test:[]]\n"
      "fqdn: SQL02\\\\REPORTS\nfqdn: db01.corp.test\nfqdn: web03.corp.test\n";

  struct Case {
    const char* name;
    Fault fault;
    std::string messages;
    Outputs after;
  };
  const Case cases[] = {
      {"disk full while writing servers.tarnwick.hcl",
       {Op::WriteFile, srvFile, "write", std::errc::no_space_on_device},
       head + agDone + connDone + "doconnections: os.writefile: write " + srvFile + ": no space left on device\n",
       {written().agNames, kEarlier.servers}},
      {"write of ag_names.hcl stops half way",
       {Op::WriteFile, agFile, "write", std::errc::io_error},
       head + agDone + "doagnames: os.writefile: write " + agFile + ": input/output error\n",
       kEarlier},
      {"read-only servers folder",
       {Op::WriteFile, servers, "open", std::errc::read_only_file_system},
       head + agDone + "doagnames: os.writefile: open " + agFile + ": read-only file system\n",
       kEarlier},
      {"servers folder cannot be made",
       {Op::MkdirAll, servers, "mkdir", std::errc::permission_denied},
       head + "mkdir " + servers + ": permission denied\n",
       kEarlier},
      {"ag_names.csv unreadable",
       {Op::ReadFile, config + "/ag_names.csv", "open", std::errc::permission_denied},
       head + "doagnames: fileio.readconfigcsv: os.open: open " + config + "/ag_names.csv: permission denied\n",
       kEarlier},
      {"connections.json unreadable",
       {Op::ReadFile, config + "/connections.json", "read", std::errc::io_error},
       head + agDone + "doconnections: app.readconnections: readfile: read " + config +
           "/connections.json: input/output error\n",
       {written().agNames, kEarlier.servers}},
  };
  for (const auto& c : cases) {
    testsupport::TempDir dir;
    Tree before = inputs();
    before["servers/ag_names.hcl"] = kEarlier.agNames;
    before["servers/servers.tarnwick.hcl"] = kEarlier.servers;
    writeTree(dir.path(), before);

    testsupport::FaultyFileSystem fs(platform::osFileSystem());
    fs.redirect(*exe, dir.path());
    fs.add(c.fault);
    std::string messages;
    hclexport::Logs logs{[&](std::string_view m) { messages.append(m).push_back('\n'); },
                         [&](const std::string& m) { messages += "error: " + m + "\n"; }};
    EXPECT_EQ(hclexport::run(fs, *exe, logs), 1) << c.name;
    EXPECT_EQ(fs.refused(), 1) << c.name;
    EXPECT_EQ(messages, c.messages) << c.name;

    Tree want = inputs();
    want["servers/ag_names.hcl"] = c.after.agNames;
    want["servers/servers.tarnwick.hcl"] = c.after.servers;
    EXPECT_EQ(readTree(dir.path()), want) << c.name;
  }
}

}  // namespace
}  // namespace hardening
