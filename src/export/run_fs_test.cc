// The run against an in-memory file system that can refuse writes: the
// export must leave every earlier output file as it was. (Permission bits
// cannot show this when the tests run as root, so the refusal is injected.)
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "export/run.h"

namespace hclexport {
namespace {

class MemoryFileSystem final : public platform::FileSystem {
 public:
  std::map<std::string, std::string> files;
  std::set<std::string> dirs;
  std::set<std::string> refuseWrites;  // paths whose atomic write fails

  base::Result<std::string> readFile(const std::string& path) override {
    auto it = files.find(path);
    if (it == files.end()) return base::Fail(missing("open", path));
    return it->second;
  }
  base::Status writeFileAtomic(const std::string& path, std::string_view data, uint32_t) override {
    if (refuseWrites.count(path) != 0)
      return base::Fail(base::systemError("open", path, std::make_error_code(std::errc::permission_denied)));
    files[path] = std::string(data);
    return base::Status::Ok();
  }
  base::Status mkdirAll(const std::string& path, uint32_t) override {
    dirs.insert(path);
    return base::Status::Ok();
  }
  base::Result<platform::FileInfo> lstat(const std::string& path) override {
    platform::FileInfo fi;
    fi.name = std::string(platform::baseName(path));
    if (auto it = files.find(path); it != files.end()) {
      fi.size = it->second.size();
      return fi;
    }
    if (dirs.count(path) != 0) {
      fi.isDir = true;
      return fi;
    }
    return base::Fail(missing("lstat", path));
  }
  base::Result<std::vector<platform::FileInfo>> readDir(const std::string& path) override {
    return base::Fail(missing("open", path));
  }

 private:
  static base::Error missing(const char* op, const std::string& path) {
    return base::systemError(op, path, std::make_error_code(std::errc::no_such_file_or_directory));
  }
};

TEST(Run, RefusedWritesKeepEarlierFiles) {
  const auto exe = platform::executableFolder();
  ASSERT_TRUE(exe.ok());
  const std::string config = platform::join(*exe, "config");
  const std::string servers = platform::join(*exe, "servers");
  const std::string agFile = platform::join(servers, "ag_names.hcl");
  const std::string serverFile = platform::join(servers, "servers.tarnwick.hcl");

  struct Case {
    const char* name;
    std::set<std::string> refuse;
    std::string messages;
    std::string agNames;
    std::string serverList;
  };
  const std::string head = "hclexport.exe...\n'config' path:  " + config + "\n'servers' path: " + servers + "\n";
  const std::string agText = "ag_name {\n  domain       = \"D\"\n  name         = \"N\"\n  display_name = \"X\"\n}\n\n";
  const Case cases[] = {
      {"ag_names.hcl refused", {agFile},
       head + "AG names: 1\ndoagnames: os.writefile: open " + agFile + ": permission denied\n", "earlier ag\n",
       "earlier servers\n"},
      {"servers.tarnwick.hcl refused", {serverFile},
       head + "AG names: 1\nconnections: 1\nignored backups: 0\nmap[]\nfqdn: db\ndoconnections: os.writefile: open " +
           serverFile + ": permission denied\n",
       agText, "earlier servers\n"},
      {"nothing refused", {},
       head + "AG names: 1\nconnections: 1\nignored backups: 0\nmap[]\nfqdn: db\n", agText,
       "defaults {\n}\n\nserver \"db\" {\n  key = \"k\"\n}\n\n"},
  };
  for (const auto& c : cases) {
    MemoryFileSystem fs;
    fs.dirs = {*exe, config, servers};
    fs.files[platform::join(config, "ag_names.csv")] = "D,N,X\n";
    fs.files[platform::join(config, "connections.json")] =
        R"({"servers": {"1": {"serverKey": "k", "FQDN": "db", "password": "secret-pw"}}})";
    fs.files[agFile] = "earlier ag\n";
    fs.files[serverFile] = "earlier servers\n";
    fs.refuseWrites = c.refuse;
    std::string messages;
    Logs logs{[&](std::string_view m) { messages.append(m).push_back('\n'); },
              [&](const std::string& m) { messages += "error: " + m + "\n"; }};
    const int status = run(fs, logs);
    EXPECT_EQ(status, c.refuse.empty() ? 0 : 1) << c.name;
    EXPECT_EQ(messages, c.messages) << c.name;
    EXPECT_EQ(fs.files[agFile], c.agNames) << c.name;
    EXPECT_EQ(fs.files[serverFile], c.serverList) << c.name;
  }
}

}  // namespace
}  // namespace hclexport
