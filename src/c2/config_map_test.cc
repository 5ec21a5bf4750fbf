#include "c2/config_map.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "c2/files.h"
#include "c2/hcl_connections.h"
#include "c2/parallel.h"
#include "c2/utils.h"
#include "generate.h"
#include "hcl/bulk.h"
#include "hcl/parse.h"
#include "testsupport/memory_fs.h"
#include "testsupport/temp_dir.h"

namespace c2 {
namespace {

namespace stdfs = std::filesystem;

std::string joinList(const TextList& l) {
  std::string out = "[";
  for (size_t i = 0; i < l.size(); ++i) out += (i ? "," : "") + std::string(l[i]);
  return out + "]";
}

// The whole result of a load as text: entries by key, AG names, findings.
std::string loadText(const Load& load) {
  std::string out;
  if (load.error) out += "error: " + load.error->text() + "\n";
  std::map<std::string_view, Connection> sorted;
  for (const Connection& c : load.connections) sorted.emplace(c.Key, c);
  for (const auto& [key, c] : sorted)
    out += std::string(key) + ": server=" + std::string(c.Server) + " display=" + std::string(c.DisplayName) +
           " tags=" + joinList(c.Tags) + " cred=" + std::string(c.CredentialName) +
           " ignore=" + (c.IgnoreBackups ? "true" : "false") + " list=" + joinList(c.IgnoreBackupsList) +
           " alias=" + (c.Alias ? "true" : "false") + "\n";
  for (const auto& [id, name] : load.agNames) out += "ag " + id.Domain + "/" + id.Name + "=" + name + "\n";
  for (const auto& f : load.findings) out += "message: " + f.text + "\n";
  return out;
}

// A tree in memory under "/w"; `path` is a file's name as the load sees it.
struct MemoryTree {
  testsupport::MemoryFs fs;
  std::string path(const std::string& rel) const { return testsupport::native("/w/" + rel); }
  void write(const std::string& rel, const std::string& text) { fs.write("/w/" + rel, text); }
  // Files f00.hcl, f01.hcl, ... in `folder`, file i holding text(i).
  void writeNumbered(const std::string& folder, int files, const std::function<std::string(int i)>& text) {
    for (int i = 0; i < files; ++i) {
      write(folder + (i < 10 ? "/f0" : "/f") + std::to_string(i) + ".hcl", text(i));
    }
  }
};

Load loadTexts(const std::vector<std::string>& texts) {
  MemoryTree t;
  for (size_t i = 0; i < texts.size(); ++i) t.write("f" + std::to_string(i) + ".hcl", texts[i]);
  Load load = loadFolder(t.fs, testsupport::native("/w"));
  load.files.clear();
  return load;
}

TEST(MakeMap, ResolvesKeysDefaultsAndDuplicates) {
  struct Case {
    std::vector<std::string> files;
    std::string want;
  };
  const Case cases[] = {
      {{"server \"SQL01\\PROD\" {}\n"},
       "sql01-prod: server=SQL01\\PROD display= tags=[] cred= ignore=false list=[] alias=false\n"},
      {{"server \" Prod \" {}\nserver \"a b\" {}\nserver \"-x\" {}\nserver \"y\" { key = \"\" }\n"
        "server \"x.\" {}\nserver \"x_\" {}\nserver \"z\" {\n  key = \"k1\"\n  alias = true\n}\n"},
       "k1: server=z display= tags=[] cred= ignore=false list=[] alias=true\n"
       "prod: server= Prod  display= tags=[] cred= ignore=false list=[] alias=false\n"
       "x.: server=x. display= tags=[] cred= ignore=false list=[] alias=false\n"
       "x_: server=x_ display= tags=[] cred= ignore=false list=[] alias=false\n"
       "message: invalid key: 'a b'\nmessage: invalid key: '-x'\nmessage: invalid key: ''\n"},
      {{"server \"sql01\" { display_name = \"first\" }\n", "server \"SQL01\" {}\nserver \"sql01\" {}\n"},
       "sql01: server=sql01 display=first tags=[] cred= ignore=false list=[] alias=false\n"
       "message: duplicate key: 'sql01'\nmessage: duplicate key: 'sql01'\n"},
      {{"defaults {\n  tags = [\"B\", \"a\", \"B\"]\n  ignore_backups_list = [\"DB1\", \"DB1\"]\n"
        "  ignore_backups = true\n  credential = \"c1\"\n}\n"
        "server \"s1\" {}\n"
        "server \"s2\" {\n  tags = [\"c\"]\n  ignore_backups_list = [\"db2\"]\n  ignore_backups = false\n}\n"
        "server \"s3\" {\n  tags = []\n  credential = \"c3\"\n}\n",
        "server \"s4\" {}\n"},
       "s1: server=s1 display= tags=[B,a,B] cred=c1 ignore=true list=[db1,db1] alias=false\n"
       "s2: server=s2 display= tags=[a,b,c] cred=c1 ignore=false list=[db1,db2] alias=false\n"
       "s3: server=s3 display= tags=[a,b] cred=c3 ignore=true list=[db1,db1] alias=false\n"
       "s4: server=s4 display= tags=[] cred= ignore=false list=[] alias=false\n"},
      {{"server \"s\" {\n  ignore_backups_list = [\"X\", \"\", \"x\"]\n  tags = [\"\xC3\x84\", \"\xC3\xA4\"]\n}\n"},
       "s: server=s display= tags=[\xC3\xA4] cred= ignore=false list=[,x] alias=false\n"},
      {{"ag_name {\n  domain = \"corp\"\n  name = \"ag1\"\n  display_name = \"One\"\n}\n"
        "ag_name {\n  domain = \"CORP\"\n  name = \"ag1\"\n  display_name = \"Upper\"\n}\n",
        "server \"s\" {}\nag_name {\n  domain = \"corp\"\n  name = \"ag1\"\n  display_name = \"Two\"\n}\n"
        "server \"s\" {}\n"},
       "s: server=s display= tags=[] cred= ignore=false list=[] alias=false\n"
       "ag CORP/ag1=Upper\nag corp/ag1=One\n"
       "message: duplicate key: 's'\nmessage: duplicate AG: domain='corp', ag='ag1'\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(loadText(loadTexts(c.files)), c.want) << c.files[0];
}

TEST(NormaliseKey, MapsBackslashesTrimsWhiteSpaceAndLowerCases) {
  const std::pair<std::string, std::string> cases[] = {
      {"SQL01\\PROD", "sql01-prod"},
      {"", ""},
      {"A", "a"},
      {"\\", "-"},
      {" \t", ""},
      {" Prod\t", "prod"},
      {"\nx", "x"},
      {"x\r", "x"},
      {"a b", "a b"},
      {"\xC2\xA0"
       "Ab\xE2\x80\x83",
       "ab"},  // no-break space, em space
      {"\xC3\x84"
       "B\\c",
       "\xC3\xA4"
       "b-c"},
      {"K\xFF\\", "k\xFF-"},  // an invalid byte stays
      {std::string("A\0\\B", 4), std::string("a\0-b", 4)},
  };
  for (const auto& [key, want] : cases) EXPECT_EQ(normaliseKey(key), want) << key;
}

TEST(Load, WalkOrderAndNames) {
  MemoryTree t;
  t.write("servers/b.hcl", "server \"b\" {}\n");
  t.write("servers/a/z.hcl", "server \"z\" {}\n");
  t.write("servers/c.hcl", "");
  t.write("servers/PROD.HCL", "not read");
  t.write("servers/x.hcl.bak", "not read");
  t.write("servers/.hcl", "");
  std::vector<std::string> read;
  Load load = loadFolder(t.fs, t.path("servers"), [&](const std::string& f) { read.push_back(f); });
  const std::vector<std::string> want = {t.path("servers/.hcl"), t.path("servers/a/z.hcl"), t.path("servers/b.hcl"),
                                         t.path("servers/c.hcl")};
  EXPECT_EQ(load.files, want);
  EXPECT_EQ(read, want);
  EXPECT_EQ(loadText(load),
            "b: server=b display= tags=[] cred= ignore=false list=[] alias=false\n"
            "z: server=z display= tags=[] cred= ignore=false list=[] alias=false\n");
}

TEST(Load, FailuresLeaveEverythingEmpty) {
  testsupport::TempDir t;
  t.write("s1/a.hcl", "server \"a\" {}\n");
  t.write("s1/old.hcl/keep", "");
  Load folder = loadFolder(platform::osFileSystem(), t.path("s1"));
  EXPECT_EQ(loadText(folder), "error: readfile: os.readfile: read " + t.path("s1/old.hcl") + ": is a directory\n");
  EXPECT_TRUE(folder.files.empty());

  t.write("s2/a.hcl", "server \"a\" {}\n");
  t.write("s2/b.hcl", "server \"b\" {\n");
  t.write("s2/c.hcl", "server \"c\" {}\n");
  Load bad = loadFolder(platform::osFileSystem(), t.path("s2"));
  ASSERT_TRUE(bad.error.has_value());
  EXPECT_EQ(bad.error->text().rfind(t.path("s2/b.hcl") + ":", 0), 0u) << bad.error->text();
  EXPECT_TRUE(bad.connections.empty());
  EXPECT_TRUE(bad.files.empty());

#ifdef _WIN32
  GTEST_SKIP() << "symbolic links need a privilege on Windows";
#endif
  std::error_code ec;
  stdfs::create_symlink(t.path("nowhere.hcl"), t.path("s3.hcl"), ec);
  ASSERT_FALSE(ec) << ec.message();
  t.write("s3/real.hcl", "");
  stdfs::create_symlink(t.path("nowhere"), t.path("s3/dangling.hcl"), ec);
  ASSERT_FALSE(ec) << ec.message();
  Load dangling = loadFolder(platform::osFileSystem(), t.path("s3"));
  EXPECT_EQ(loadText(dangling),
            "error: readfile: os.readfile: open " + t.path("s3/dangling.hcl") + ": no such file or directory\n");
}

TEST(Load, ManyFilesLoadLikeFew) {
  // Large trees are decoded on several threads; what the caller sees must
  // not change: the read hook in walk order up to the first failing file,
  // and that file's report alone.
  MemoryTree t;
  t.writeNumbered("servers", 80, [](int i) {
    return i == 50 || i == 70 ? "server {}\n" : "server \"s" + std::to_string(i) + "\" {}\n";
  });
  std::vector<std::string> read;
  Load load = loadFolder(t.fs, t.path("servers"), [&](const std::string& f) { read.push_back(f); });
  ASSERT_EQ(read.size(), 51u);
  EXPECT_EQ(read.back(), t.path("servers/f50.hcl"));
  EXPECT_EQ(loadText(load), "error: " + t.path("servers/f50.hcl") +
                                ":1,8-9: Missing id for server; All server blocks must have 1 labels (id).\n");

  t.write("servers/f50.hcl", "server \"s50\" {}\n");
  t.write("servers/f70.hcl", "server \"s1\" {}\n");
  Load good = loadFolder(t.fs, t.path("servers"));
  EXPECT_EQ(good.files.size(), 80u);
  EXPECT_EQ(good.connections.size(), 79u);
  ASSERT_EQ(good.findings.size(), 1u);
  EXPECT_EQ(good.findings[0].text, "duplicate key: 's1'");
}

// How a finding's rule reads in the texts below.
const char* ruleName(Rule rule) {
  switch (rule) {
    case Rule::InvalidKey: return "invalid";
    case Rule::DuplicateKey: return "dupkey";
    case Rule::DuplicateAGName: return "dupag";
    default: return "other";
  }
}

std::string whereText(const Where& w) {
  return std::to_string(w.file) + "@" + std::to_string(w.span.start) + "-" + std::to_string(w.span.end);
}

// Each finding's rule, text and place ("file-index@start-end") and the
// first's, then the failures.
std::string whereText(const Load& load) {
  std::string out;
  for (const auto& f : load.findings) {
    out += std::string(ruleName(f.rule)) + " " + f.text + " at " + whereText(f.at);
    if (f.first) out += " first " + whereText(*f.first);
    out += "\n";
  }
  for (const auto& f : load.failures)
    out += "failed " + std::to_string(f.file) + (f.readError ? " read" : " diags " + std::to_string(f.diags.size())) +
           "\n";
  return out;
}

TEST(Load, CollectingGoesOnPastFailuresAndLocatesEveryMessage) {
  // Few files load on the calling thread, many on several: both the same.
  for (int files : {4, 80}) {
    MemoryTree t;
    t.writeNumbered("servers", files, [](int i) { return "server \"s" + std::to_string(i) + "\" {}\n"; });
    t.write("servers/f01.hcl", "ag_name {}\n");
    t.write(
        "servers/f02.hcl",
        "server \"s0\" {}\nserver \"a b\" {}\nag_name {\n domain = \"d\"\n name = \"n\"\n display_name = \"x\"\n}\n");
    t.write("servers/f03.hcl", "ag_name {\n domain = \"d\"\n name = \"n\"\n display_name = \"y\"\n}\nserver {}\n");
    t.write("servers/zz.hcl", "ag_name {\n domain = \"d\"\n name = \"n\"\n display_name = \"y\"\n}\n");
    Load plain = loadFolder(t.fs, t.path("servers"));
    Load all = loadFolder(t.fs, t.path("servers"), LoadOptions{true, {}});
    ASSERT_TRUE(all.error.has_value());
    EXPECT_EQ(all.error->text(), plain.error->text());
    EXPECT_EQ(all.files.size(), static_cast<size_t>(files) + 1);
    const std::string last = std::to_string(files);  // zz.hcl comes after every fNN.hcl
    EXPECT_EQ(whereText(all),
              "dupkey duplicate key: 's0' at 2@7-11 first 0@7-11\n"
              "invalid invalid key: 'a b' at 2@22-27\n"
              "dupag duplicate AG: domain='d', ag='n' at " +
                  last +
                  "@0-7 first 2@31-38\n"
                  "failed 1 diags 3\n"
                  "failed 3 diags 1\n")
        << files;
    EXPECT_EQ(all.connections.size(), static_cast<size_t>(files) - 3) << files;
    EXPECT_TRUE(plain.findings.empty());
  }
}

// Each kind of finding carries its rule and where it is; the kept entry of a
// duplicate only a collecting load looks for.
TEST(Load, FindingsCarryTheirRuleAndPlaces) {
  const std::string ag = "ag_name {\n domain = \"d\"\n name = \"n\"\n display_name = \"x\"\n}\n";
  struct Case {
    const char* name;
    std::vector<std::string> files;  // f0.hcl, f1.hcl, ...
    std::string collected, plain;    // whereText of each load
  };
  const Case cases[] = {
      {"invalid key in the label",
       {"server \"a b\" {}\n"},
       "invalid invalid key: 'a b' at 0@7-12\n",
       "invalid invalid key: 'a b' at 0@7-12\n"},
      {"invalid key in the key attribute",
       {"server \"x\" {\n  key = \"a b\"\n}\n"},
       "invalid invalid key: 'a b' at 0@21-26\n",
       "invalid invalid key: 'a b' at 0@21-26\n"},
      {"duplicate key in a later file",
       {"server \"s\" {}\n", "server \"S\" {}\n"},
       "dupkey duplicate key: 's' at 1@7-10 first 0@7-10\n",
       "dupkey duplicate key: 's' at 1@7-10\n"},
      {"duplicate key in the same file",
       {"server \"s\" {}\nserver \"s\" {}\n"},
       "dupkey duplicate key: 's' at 0@21-24 first 0@7-10\n",
       "dupkey duplicate key: 's' at 0@21-24\n"},
      {"duplicate availability group",
       {ag, "server \"s\" {}\n" + ag},
       "dupag duplicate AG: domain='d', ag='n' at 1@14-21 first 0@0-7\n",
       "dupag duplicate AG: domain='d', ag='n' at 1@14-21\n"},
  };
  for (const auto& c : cases) {
    MemoryTree t;
    for (size_t i = 0; i < c.files.size(); ++i) t.write("f" + std::to_string(i) + ".hcl", c.files[i]);
    const std::string root = testsupport::native("/w");
    EXPECT_EQ(whereText(loadFolder(t.fs, root, LoadOptions{true, {}})), c.collected) << c.name;
    EXPECT_EQ(whereText(loadFolder(t.fs, root)), c.plain) << c.name;
  }
}

TEST(Load, FilesOfDifferingSizesReadThroughOneBufferPerThreadLoadAsApart) {
  // Each thread of a load reads its files into one buffer: a file that
  // follows a longer one must not see any of that one's bytes. The sizes
  // shrink and grow again; the longest ends in a block that a short file's
  // stale tail would add. Few files load on the calling thread, many on
  // several; a file over 1 MiB gives its room back after it.
  for (int files : {6, 40}) {
    SCOPED_TRACE(files);
    testsupport::TempDir t;
    std::string want;
    for (int i = 0; i < files; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "servers/f%02d.hcl", i);
      const size_t pad = i == 2 ? (size_t{1} << 20) + 7 : static_cast<size_t>((i * 7919) % 4000);
      t.write(name, "server \"s" + std::to_string(i) + "\" {}\n# " + std::string(pad, 'x') + "\nserver \"tail" +
                        std::to_string(i) + "\" {}\n");
    }
    Load load = loadFolder(platform::osFileSystem(), t.path("servers"));
    ASSERT_FALSE(load.error) << load.error->text();
    std::string keys;
    for (const Connection& c : load.connections) keys += std::string(c.Key) + " ";
    for (int i = 0; i < files; ++i) want += "s" + std::to_string(i) + " tail" + std::to_string(i) + " ";
    EXPECT_EQ(keys, want);
    EXPECT_TRUE(load.findings.empty());
  }
}

TEST(Load, TellsOnceHowManyEntriesTheRestOfAManyFileLoadHolds) {
  // The first four files hold 2 entries each, so the 36 after them are
  // expected to hold 72; a few files load without an estimate.
  for (int files : {40, 4}) {
    MemoryTree t;
    t.writeNumbered("servers", files, [](int i) {
      return "server \"a" + std::to_string(i) + "\" {}\nserver \"b" + std::to_string(i) + "\" {}\n";
    });
    std::vector<size_t> told;
    Load load = loadFolder(t.fs, t.path("servers"), LoadOptions{false, [&](size_t n) { told.push_back(n); }});
    EXPECT_EQ(load.connections.size(), static_cast<size_t>(2 * files));
    EXPECT_EQ(told, files == 40 ? std::vector<size_t>{72} : std::vector<size_t>{}) << files;
  }
}

// Everything a load gives, as text.
std::string everything(const Load& load) {
  std::string out = loadText(load) + whereText(load);
  for (const auto& f : load.files) out += "file " + f + "\n";
  if (load.unlisted) out += "unlisted " + load.unlistedFolder + ": " + load.unlisted->text() + "\n";
  for (const auto& u : load.laterUnlisted) out += "unlisted later " + u.folder + ": " + u.error.text() + "\n";
  return out;
}

TEST(Load, RunsThatHoldMoreOrFewerBlocksThanTheirLinesSayLoadAsOneRun) {
  // A run's share of the file's lists is laid out from its lines that begin
  // with "server" and "ag_name". Each text is loaded whole and cut into
  // runs; the entries, messages and where they point must be the same.
  auto server = [](const std::string& id) { return "server \"" + id + "\" {\n  tags = [\"T\"]\n}\n"; };
  auto ag = [](const std::string& name) {
    return "ag_name {\n  domain = \"d\"\n  name = \"" + name + "\"\n  display_name = \"x\"\n}\n";
  };
  std::string plain = "defaults {\n  credential = \"c\"\n}\n";
  for (int i = 0; i < 40; ++i) plain += server("s" + std::to_string(i)) + (i % 10 == 0 ? ag(std::to_string(i)) : "");
  plain += server("s3") + server("a b") + ag("0");  // a duplicate key, an invalid one and a duplicate group
  const std::string fewer =
      "server \"h\" {\n  display_name = <<EOT\nserver one\nag_name two\n}\nEOT\n}\n"
      "/*\nserver \"c\" {\n}\n*/\n";
  const std::string more =
      "  server \"i1\" {\n}\n/* x */ server \"i2\" {\n}\n\tag_name {\n  domain = \"d\"\n"
      "  name = \"i\"\n  display_name = \"y\"\n}\n server \"s7\" {\n}\n";
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"as many as their lines say", plain},
      {"fewer: lines in a heredoc and a comment", plain + fewer + plain.substr(plain.find("server \"s20\""))},
      {"more: indented blocks and one after a comment", more + plain + more},
      {"fewer and more in turn", fewer + plain + more + fewer + plain.substr(plain.find("server"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryTree t;
    t.write("servers/big.hcl", c.text);
    LoadOptions options{true, {}};
    options.parts = 1;
    const std::string whole = everything(loadFolder(t.fs, t.path("servers"), options));
    ASSERT_EQ(whole.find("error"), std::string::npos) << whole;
    ASSERT_NE(whole.find("duplicate key"), std::string::npos) << whole;
    for (size_t parts : {2, 3, 7, 64}) {
      options.parts = parts;
      EXPECT_EQ(everything(loadFolder(t.fs, t.path("servers"), options)), whole) << parts << " parts";
    }
  }
}

// A file system that hands every call to `base`; the fakes below change a few.
class ForwardingFs : public platform::FileSystem {
 public:
  explicit ForwardingFs(platform::FileSystem& base) : base_(base) {}

  base::Result<std::string> readFile(const std::string& path) override { return base_.readFile(path); }
  base::Status writeFileAtomic(const std::string& path, std::string_view data, uint32_t perm) override {
    return base_.writeFileAtomic(path, data, perm);
  }
  base::Status mkdirAll(const std::string& path, uint32_t perm) override { return base_.mkdirAll(path, perm); }
  base::Result<platform::FileInfo> lstat(const std::string& path) override { return base_.lstat(path); }
  base::Result<std::vector<platform::FileInfo>> readDir(const std::string& path) override {
    return base_.readDir(path);
  }

 protected:
  platform::FileSystem& base_;
};

// Reads of a MemoryFs in an order that lets the threads of a many-file load
// meet at the sample of its first files: on the thread that takes the files,
// files from f05 on wait until another thread has read one; on other
// threads, they wait until f04 is taken (told to the read hook, after the
// first four were sampled). Waits are bounded, so a fault cannot hang.
class SampleGateFs final : public ForwardingFs {
 public:
  explicit SampleGateFs(platform::FileSystem& base) : ForwardingFs(base), taking_(std::this_thread::get_id()) {}

  void taken(const std::string& path) {
    if (path.ends_with("f04.hcl")) open(sampled_);
  }

  base::Result<std::string> readFile(const std::string& path) override {
    const bool later = path.ends_with(".hcl") && path.substr(path.size() - 6, 2) >= "05";
    if (std::this_thread::get_id() == taking_) {
      if (later) await(othersRead_);
    } else {
      open(othersRead_);
      if (later) await(sampled_);
    }
    return base_.readFile(path);
  }

 private:
  void open(bool& gate) {
    std::lock_guard<std::mutex> lock(mutex_);
    gate = true;
    changed_.notify_all();
  }
  void await(bool& gate) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(20), [&] { return gate; });
  }

  std::thread::id taking_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool othersRead_ = false, sampled_ = false;
};

TEST(Load, ThreadsOfAManyFileLoadAreToldTheirShareOfTheHeapOnce) {
  if (cores() < 2) GTEST_SKIP() << "a load on one core has no other threads";
  // 40 files of 20 bytes: the first four suggest 36 more of 720 bytes, which
  // take twice that on the heap, shared by the threads that read them. The
  // threads besides the calling one are told, each once, after the 2 MiB
  // less 64 KiB each readies before its first file; the calling thread's heap is
  // readied for the entries (LoadOptions::expecting).
  MemoryTree t;
  t.writeNumbered("servers", 40, [](int i) { return "server \"s" + std::to_string(100 + i) + "\" {}\n\n\n\n"; });
  SampleGateFs fs(t.fs);
  std::mutex mutex;
  std::map<std::thread::id, std::vector<size_t>> told;
  LoadOptions options;
  options.readyHeap = [&](size_t bytes) {
    std::lock_guard<std::mutex> lock(mutex);
    told[std::this_thread::get_id()].push_back(bytes);
  };
  Load load = loadFolder(fs, t.path("servers"), options, [&](const std::string& path) { fs.taken(path); });
  EXPECT_EQ(load.connections.size(), 40u);
  const size_t threads = std::min<size_t>(cores(), 40);
  EXPECT_FALSE(told.empty());
  EXPECT_LE(told.size(), threads - 1);
  EXPECT_EQ(told.count(std::this_thread::get_id()), 0u);
  for (const auto& [thread, sizes] : told)
    EXPECT_EQ(sizes, (std::vector<size_t>{(size_t{2} << 20) - (size_t{64} << 10), 2 * 720 / threads}));
}

// A MemoryFs whose listing of the folders named `late` waits, for at most
// 20 s, until some file has been read, and notes whether one had been.
class ReadBeforeListingFs final : public ForwardingFs {
 public:
  ReadBeforeListingFs(platform::FileSystem& base, std::string late) : ForwardingFs(base), late_(std::move(late)) {}

  bool readBeforeLate() const { return readBeforeLate_; }

  base::Result<std::string> readFile(const std::string& path) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      read_ = true;
    }
    changed_.notify_all();
    return base_.readFile(path);
  }
  base::Result<std::vector<platform::FileInfo>> readDir(const std::string& path) override {
    if (path == late_) {
      std::unique_lock<std::mutex> lock(mutex_);
      readBeforeLate_ = changed_.wait_for(lock, std::chrono::seconds(20), [&] { return read_; });
    }
    return base_.readDir(path);
  }

 private:
  std::string late_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool read_ = false;
  bool readBeforeLate_ = false;
};

TEST(Load, FilesOfAManyFileLoadAreReadWhileTheWalkGoesOn) {
  if (cores() < 2) GTEST_SKIP() << "a load on one core reads once the walk is over";
  // The first folder holds enough files for the load to start other threads;
  // the second is listed only once one of them has read a file. The load is
  // still the whole folder's, in walk order, and a failure is still the
  // first file's in that order.
  MemoryTree t;
  t.writeNumbered("servers/a", 40, [](int i) { return "server \"s" + std::to_string(i) + "\" {}\n"; });
  t.write("servers/b/last.hcl", "server \"s0\" {}\n");
  ReadBeforeListingFs fs(t.fs, t.path("servers/b"));
  std::vector<std::string> read;
  Load load = loadFolder(fs, t.path("servers"), [&](const std::string& f) { read.push_back(f); });
  EXPECT_TRUE(fs.readBeforeLate());
  ASSERT_EQ(load.files.size(), 41u);
  EXPECT_EQ(load.files.back(), t.path("servers/b/last.hcl"));
  EXPECT_EQ(read, load.files);
  EXPECT_EQ(load.connections.size(), 40u);
  ASSERT_EQ(load.findings.size(), 1u);
  EXPECT_EQ(load.findings[0].text, "duplicate key: 's0'");
  EXPECT_EQ(load.findings[0].at.file, 40u);

  t.write("servers/a/f07.hcl", "server {}\n");
  ReadBeforeListingFs failing(t.fs, t.path("servers/b"));
  read.clear();
  Load failed = loadFolder(failing, t.path("servers"), [&](const std::string& f) { read.push_back(f); });
  ASSERT_EQ(read.size(), 8u);
  EXPECT_EQ(loadText(failed), "error: " + t.path("servers/a/f07.hcl") +
                                  ":1,8-9: Missing id for server; All server blocks must have 1 labels (id).\n");
}

TEST(Load, LargeFileInRunsOnEveryCoreGivesWhatItGivesWhole) {
  // Large enough to be decoded in runs and resolved on every core; the
  // defaults come first, so every later run takes them from the first. The
  // last blocks repeat a key and give an invalid one.
  std::string text = FixSlashes(bench::configFile(8000, 3)) +
                     "server \"again\" {\n  key = \"K100\"\n  tags = [\"Extra\"]\n}\nserver \"a b\" {}\n";
  ASSERT_GT(text.size(), size_t{1} << 20);
  MemoryTree t;
  t.write("servers/big.hcl", text);
  Load load = loadFolder(t.fs, t.path("servers"), LoadOptions{true, {}});

  // The same blocks in small files, each with the same defaults first,
  // load on one thread, file by file, to the same entries and messages.
  MemoryTree small;
  const std::vector<size_t> cuts = hcl::syntax::topLevelCuts(text, 8);
  ASSERT_FALSE(cuts.empty());
  const size_t defaultsEnd = text.find("\n}\n") + 3;
  ASSERT_NE(text.substr(0, defaultsEnd).find("defaults {"), std::string::npos);
  for (size_t i = 0; i <= cuts.size(); ++i) {
    const size_t begin = i == 0 ? 0 : cuts[i - 1], end = i == cuts.size() ? text.size() : cuts[i];
    small.write("servers/part" + std::to_string(i) + ".hcl",
                (i == 0 ? "" : text.substr(0, defaultsEnd)) + text.substr(begin, end - begin));
  }
  EXPECT_EQ(loadText(load), loadText(loadFolder(small.fs, small.path("servers"))));

  auto whole = decode("big.hcl", text, 1);
  ASSERT_TRUE(whole.file.has_value());
  const ConnectionFile& f = *whole.file;
  size_t first = 0;
  while (first < f.Instances.size() && f.Instances[first].Key != "k100") ++first;
  ASSERT_LT(first, f.Instances.size());
  auto at = [](hcl::Span s) { return "0@" + std::to_string(s.start) + "-" + std::to_string(s.end); };
  // A finding about a key points at the key attribute's value when the
  // block sets one (each line of these blocks holds one attribute), else
  // at the block's label.
  auto keyAt = [&](hcl::Span label) {
    const size_t close = text.find("\n}", label.start);
    const size_t key = text.find("\n  key = ", label.start);
    if (key == std::string::npos || key > close) return label;
    const size_t start = key + 9;
    return hcl::Span{static_cast<uint32_t>(start), static_cast<uint32_t>(text.find('\n', start))};
  };
  const size_t n = f.Instances.size();
  ASSERT_TRUE(f.Instances[n - 2].Key.has_value());
  ASSERT_NE(keyAt(f.InstanceLabels[n - 2]), f.InstanceLabels[n - 2]);
  EXPECT_EQ(whereText(load), "dupkey duplicate key: 'k100' at " + at(keyAt(f.InstanceLabels[n - 2])) + " first " +
                                 at(keyAt(f.InstanceLabels[first])) + "\ninvalid invalid key: 'a b' at " +
                                 at(f.InstanceLabels[n - 1]) + "\n");
}

// The kept load of `root` with nothing kept before; it keeps every file.
Load loadKeptNow(platform::FileSystem& fs, const std::string& root, const LoadOptions& options) {
  std::vector<std::string> asked, kept;
  Keeping keeping{[&](const std::string& path) {
                    asked.push_back(path);
                    return nullptr;
                  },
                  [&](const std::string& path, std::shared_ptr<const KeptFile> file) {
                    EXPECT_NE(file, nullptr);
                    kept.push_back(path);
                  }};
  Load load = loadFolderKept(fs, root, options, keeping);
  EXPECT_EQ(asked, kept);
  return load;
}

TEST(LoadKept, GivesWhatTheFolderLoadGives) {
  struct Case {
    const char* name;
    std::function<void(MemoryTree&)> make;
  };
  auto many = [](MemoryTree& t, int files) {
    for (int i = 0; i < files; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "servers/d%d/f%02d.hcl", i % 3, i);
      t.write(name, "defaults {\n  tags = [\"T\"]\n  credential = \"c\"\n}\nserver \"s" + std::to_string(i % 30) +
                        "\" {\n  tags = [\"u\"]\n}\nag_name {\n domain = \"d\"\n name = \"n" + std::to_string(i % 7) +
                        "\"\n display_name = \"x\"\n}\n");
    }
  };
  const Case cases[] = {
      {"MissingFolder", [](MemoryTree&) {}},
      {"EmptyFolder", [](MemoryTree& t) { t.fs.dir("/w/servers"); }},
      {"DuplicatesInvalidKeysAndFailures",
       [](MemoryTree& t) {
         t.write("servers/a.hcl", "server \"s0\" {}\nag_name {}\n");
         t.write("servers/b.hcl", "server \"S0\" {}\nserver \"a b\" {}\n");
         t.write("servers/c/d.hcl", "server \"x\" {\n");
         t.write("servers/e.hcl", "ag_name {\n domain = \"d\"\n name = \"n\"\n display_name = \"y\"\n}\n");
         t.write("servers/f.hcl", "ag_name {\n domain = \"d\"\n name = \"n\"\n display_name = \"z\"\n}\n");
       }},
      {"ManyFilesWithDefaultsAndDuplicates", [&](MemoryTree& t) { many(t, 80); }},
      {"UnreadableFileAndUnlistedFolders",
       [&](MemoryTree& t) {
         many(t, 6);
         t.fs.refuseReads.insert("/w/servers/d1/f01.hcl");
         t.write("servers/d2/deep/g.hcl", "server \"g\" {}\n");
         t.fs.failListing.insert("/w/servers/d0");
         t.fs.failListing.insert("/w/servers/d2/deep");
       }},
  };
  for (const Case& c : cases) {
    for (bool collect : {false, true}) {
      MemoryTree t;
      c.make(t);
      LoadOptions options{collect, {}, true};
      const std::string want = everything(loadFolder(t.fs, t.path("servers"), options));
      EXPECT_EQ(everything(loadKeptNow(t.fs, t.path("servers"), options)), want) << c.name << " " << collect;
      // Only an empty folder gives nothing, and a missing one to a plain load.
      const std::string_view name = c.name;
      const bool nothing = name == "EmptyFolder" || (name == "MissingFolder" && !collect);
      EXPECT_EQ(want == "", nothing) << c.name << " " << collect;
    }
  }
}

TEST(LoadKept, DecodesOnlyWhatItDoesNotReuseAndKeptFilesOutliveTheirLoad) {
  MemoryTree t;
  t.write("servers/a.hcl", "defaults {\n  tags = [\"T\"]\n}\nserver \"s1\" {\n  tags = [\"u\"]\n}\n");
  t.write("servers/b.hcl", "server \"s2\" {}\n");
  t.write("servers/c.hcl", "server \"S1\" {}\n");
  const LoadOptions options{true, {}, true};
  std::map<std::string, std::shared_ptr<const KeptFile>> kept;
  std::vector<std::string> decoded;
  Keeping keeping{[&](const std::string& path) {
                    auto it = kept.find(path);
                    return it == kept.end() ? nullptr : it->second;
                  },
                  [&](const std::string& path, std::shared_ptr<const KeptFile> file) {
                    decoded.push_back(path);
                    kept[path] = std::move(file);
                  }};
  { Load first = loadFolderKept(t.fs, t.path("servers"), options, keeping); }
  EXPECT_EQ(decoded,
            (std::vector<std::string>{t.path("servers/a.hcl"), t.path("servers/b.hcl"), t.path("servers/c.hcl")}));

  // b.hcl now takes the first definition of s1; the others are reused, even
  // when they read differently now (what is kept is what counts).
  t.write("servers/b.hcl", "server \"s1\" {\n  display_name = \"B\"\n}\n");
  t.write("servers/c.hcl", "server \"S3\" {}\n");
  kept.erase(t.path("servers/b.hcl"));
  decoded.clear();
  Load again = loadFolderKept(t.fs, t.path("servers"), options, keeping);
  EXPECT_EQ(decoded, std::vector<std::string>{t.path("servers/b.hcl")});
  kept.clear();  // the load keeps the texts it shows
  EXPECT_EQ(loadText(again),
            "s1: server=s1 display= tags=[t,u] cred= ignore=false list=[] alias=false\n"
            "message: duplicate key: 's1'\nmessage: duplicate key: 's1'\n");
  EXPECT_EQ(whereText(again),
            "dupkey duplicate key: 's1' at 1@7-11 first 0@35-39\n"
            "dupkey duplicate key: 's1' at 2@7-11 first 0@35-39\n");
}

TEST(Load, MissingFolderIsAnEmptyLoad) {
  MemoryTree t;
  Load load = loadFolder(t.fs, t.path("servers"));
  EXPECT_EQ(loadText(load), "");
  EXPECT_TRUE(load.files.empty());
}

TEST(Path, IsTheServersFolderInsideTheExecutablesFolder) {
  auto p = Path(platform::executableFolder());
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(*p, platform::join(*platform::executableFolder(), "servers"));
  base::Result<std::string> missing = base::Fail(base::Error("readlink: no such file"));
  auto failed = Path(missing);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().text(), "os.executable: readlink: no such file");
}

}  // namespace
}  // namespace c2
