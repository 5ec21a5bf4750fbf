// The workspace keeps each file's load and decodes only what changed: after
// every edit its diagnostics and entries must be those of a load of the
// whole folder as it is then.
#include "lsp/workspace.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <mutex>
#include <set>

#include "c2/config_map.h"
#include "lint/lint_files.h"
#include "lsp/overlay_fs.h"
#include "lsp/uri.h"
#include "report/build.h"
#include "testsupport/memory_fs.h"

namespace lsp {
namespace {

using testsupport::native;

// A file system that counts the reads of each file. A load of many files
// reads on several threads.
class CountingFs final : public platform::FileSystem {
 public:
  explicit CountingFs(platform::FileSystem& base) : base_(base) {}
  base::Result<std::string> readFile(const std::string& path) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      reads.push_back(testsupport::posixForm(path));
    }
    return base_.readFile(path);
  }
  base::Status writeFileAtomic(const std::string& path, std::string_view data, uint32_t perm) override {
    return base_.writeFileAtomic(path, data, perm);
  }
  base::Status mkdirAll(const std::string& path, uint32_t perm) override { return base_.mkdirAll(path, perm); }
  base::Result<platform::FileInfo> lstat(const std::string& path) override { return base_.lstat(path); }
  base::Result<platform::FileInfo> stat(const std::string& path) override { return base_.stat(path); }
  base::Result<std::vector<platform::FileInfo>> readDir(const std::string& path) override {
    return base_.readDir(path);
  }
  base::Result<std::vector<platform::FileInfo>> listDir(const std::string& path) override {
    return base_.listDir(path);
  }

  std::vector<std::string> reads;  // POSIX paths, in order

 private:
  platform::FileSystem& base_;
  std::mutex mutex_;
};

// One folder under /w/servers, a workspace over it and the documents open.
struct Env {
  testsupport::MemoryFs fs;
  Workspace w{fs, Encoding::Utf16};
  std::map<std::string, std::string> docs;  // open documents by native path
  std::set<std::string> paths;              // every file ever seen, native

  static std::string path(const std::string& rel) { return native("/w/servers/" + rel); }
  void disk(const std::string& rel, const std::string& text) {
    fs.write("/w/servers/" + rel, text);
    paths.insert(path(rel));
  }
};

// The steps of an edit sequence.
using Step = std::function<void(Env&)>;

Step open(const std::string& rel, const std::string& text) {
  return [=](Env& e) {
    e.w.open(Env::path(rel), text);
    e.docs[Env::path(rel)] = text;
    e.paths.insert(Env::path(rel));
  };
}
Step change(const std::string& rel, const std::string& text) {
  return [=](Env& e) {
    *e.w.mutableText(Env::path(rel)) = text;
    e.docs[Env::path(rel)] = text;
  };
}
Step close(const std::string& rel) {
  return [=](Env& e) {
    e.w.close(Env::path(rel));
    e.docs.erase(Env::path(rel));
  };
}
// A file written on disk, and the watcher's event for it.
Step written(const std::string& rel, const std::string& text) {
  return [=](Env& e) {
    e.disk(rel, text);
    e.w.changedOnDisk(Env::path(rel));
  };
}
// A file written on disk without an event (its size differs).
Step writtenQuietly(const std::string& rel, const std::string& text) {
  return [=](Env& e) { e.disk(rel, text); };
}
Step removed(const std::string& rel) {
  return [=](Env& e) {
    e.fs.remove("/w/servers/" + rel);
    e.w.changedOnDisk(Env::path(rel));
  };
}

// Every entry of a map, in order, as text.
std::string entriesText(const c2::ConnectionMap& m) {
  std::string out;
  auto list = [](const c2::TextList& l) {
    std::string s;
    for (auto t : l) s += std::string(t) + ",";
    return s;
  };
  for (const auto& c : m) {
    out += std::string(c.Key) + " server=" + std::string(c.Server) + " display=" + std::string(c.DisplayName) +
           " tags=" + list(c.Tags) + " cred=" + std::string(c.CredentialName) +
           " ignore=" + (c.IgnoreBackups ? "1" : "0") + " list=" + list(c.IgnoreBackupsList) +
           " alias=" + (c.Alias ? "1" : "0") + "\n";
  }
  return out;
}

// The messages and rules of a whole-folder load's report, by file, in the
// format "rule: message".
std::map<std::string, std::vector<std::string>> reportedByFile(Env& e) {
  OverlayFs overlay(e.fs, e.docs);
  const std::string root = native("/w/servers");
  c2::Load load = c2::loadFolder(overlay, root, lint::loadOptions(true, {}, true));
  report::Report r = report::build(load, {root, root}, overlay);
  std::map<std::string, std::vector<std::string>> out;
  // The report shows a file by its path below the root, with "/" between names.
  for (const auto& f : r.findings)
    out[Env::path(f.at.file)].push_back(std::string(report::ruleId(f.rule)) + ": " + f.message);
  return out;
}

std::vector<std::string> publishedMessages(const Workspace& w, const std::string& path) {
  std::vector<std::string> out;
  for (const auto& d : w.published(path))
    out.push_back(d["code"].get<std::string>() + ": " + d["message"].get<std::string>());
  return out;
}

// Checks the workspace after a step against a fresh workspace with the same
// documents open and against the report of a whole-folder load; `sent` is
// what the step's diagnose published, `before` the diagnostics before it.
void expectAsAFreshLoad(Env& e, const std::vector<Json>& sent, const std::map<std::string, Json>& before,
                        const std::vector<std::string>& always, const std::string& where) {
  Workspace fresh(e.fs, Encoding::Utf16);
  fresh.setFolder(native("/w"));
  for (const auto& [path, text] : e.docs) fresh.open(path, text);
  fresh.diagnose({});
  const auto reported = reportedByFile(e);
  std::set<std::string> changed(always.begin(), always.end());
  for (const auto& path : e.paths) {
    EXPECT_EQ(e.w.published(path).dump(), fresh.published(path).dump()) << where << ": " << path;
    auto it = reported.find(path);
    EXPECT_EQ(publishedMessages(e.w, path), it == reported.end() ? std::vector<std::string>{} : it->second)
        << where << ": " << path;
    if (before.at(path) != e.w.published(path)) changed.insert(path);
  }
  EXPECT_EQ(entriesText(e.w.connections()), entriesText(fresh.connections())) << where;
  // Published again: exactly the files whose diagnostics changed, and those
  // the step names.
  std::set<std::string> uris;
  for (const auto& p : sent) uris.insert(p["uri"].get<std::string>());
  std::set<std::string> want;
  for (const auto& path : changed) want.insert(uriOf(path));
  EXPECT_EQ(uris, want) << where;
}

struct Sequence {
  const char* name;
  std::map<std::string, std::string> files;                      // on disk at the start, by relative path
  std::vector<std::pair<Step, std::vector<std::string>>> steps;  // and the files each step names
};

void PrintTo(const Sequence& s, std::ostream* os) { *os << s.name; }

const std::string kAg = "ag_name {\n  domain = \"corp\"\n  name = \"ag1\"\n  display_name = \"AG\"\n}\n";

class EditSequences : public ::testing::TestWithParam<Sequence> {};

TEST_P(EditSequences, EachStepGivesWhatAWholeFolderLoadGives) {
  const Sequence& s = GetParam();
  Env e;
  for (const auto& [rel, text] : s.files) e.disk(rel, text);
  e.w.setFolder(native("/w"));
  e.w.diagnose({});
  size_t findings = 0;
  for (size_t i = 0; i < s.steps.size(); ++i) {
    const auto& [step, named] = s.steps[i];
    step(e);
    std::map<std::string, Json> before;
    for (const auto& path : e.paths) before[path] = e.w.published(path);
    std::vector<std::string> always;
    for (const auto& rel : named) always.push_back(Env::path(rel));
    auto sent = e.w.diagnose(always);
    expectAsAFreshLoad(e, sent, before, always, std::string(s.name) + " step " + std::to_string(i + 1));
    for (const auto& path : e.paths) findings += e.w.published(path).size();
  }
  EXPECT_GT(findings, 0u) << "a sequence that never shows a finding shows nothing";
}

std::map<std::string, std::string> manyFiles() {
  std::map<std::string, std::string> files;
  for (int i = 0; i < 40; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "d%d/f%02d.hcl", i % 4, i);
    files[name] = "defaults {\n  credential = \"c" + std::to_string(i) + "\"\n}\nserver \"s" + std::to_string(i) +
                  "\" {}\nserver \"t" + std::to_string(i % 13) + "\" {}\n";
  }
  return files;
}

INSTANTIATE_TEST_SUITE_P(
    Workspace, EditSequences,
    ::testing::Values(
        Sequence{"FirstDefinitionEditedAwayAndBack",
                 {{"a.hcl", "server \"sql01\" {}\n"}, {"b/c.hcl", "server \"SQL01\" {}\n"}},
                 {{open("a.hcl", "server \"sql01\" {}\n"), {"a.hcl"}},
                  {change("a.hcl", "server \"other\" {}\n"), {"a.hcl"}},
                  {change("a.hcl", "server \"other\" {}\nserver \"sql01\" {}\n"), {"a.hcl"}},
                  {close("a.hcl"), {"a.hcl"}}}},
        Sequence{"FirstDefinitionMovesToTheNextFile",
                 {{"a.hcl", "server \"k\" {}\n"},
                  {"b.hcl", "server \"x\" {\n  key = \"K\"\n}\n"},
                  {"c.hcl", "server \"k\" {}\n" + kAg},
                  {"d.hcl", kAg}},
                 {{open("a.hcl", "server \"k\" {}\n"), {"a.hcl"}},
                  {change("a.hcl", "server \"j\" {}\n"), {"a.hcl"}},
                  {open("c.hcl", "server \"k\" {}\n"), {"c.hcl"}},
                  {change("a.hcl", "server \"k\" {}\n" + kAg), {"a.hcl"}}}},
        Sequence{"FilesAddedAndRemovedOnDisk",
                 {{"b.hcl", "server \"sql01\" {}\n"}, {"c.hcl", "server \"sql02\" {}\n"}},
                 {{written("a.hcl", "server \"SQL02\" {}\nserver \"sql01\" {}\n"), {}},
                  {written("d/e.hcl", "server \"sql01\" {}\nserver \"a b\" {}\n"), {}},
                  {removed("a.hcl"), {}},
                  {removed("d"), {}},
                  {written("b.hcl", "server \"sql03\" {}\n"), {}}}},
        Sequence{"DocumentWithoutAFileOpenedAndClosed",
                 {{"b.hcl", "server \"sql01\" {}\n"}},
                 {{open("a.hcl", "server \"sql01\" {}\n"), {"a.hcl"}},
                  {open("c.hcl", "server \"sql01\" {}\n"), {"c.hcl"}},
                  {close("a.hcl"), {"a.hcl"}},
                  {close("c.hcl"), {"c.hcl"}}}},
        Sequence{"DecodeErrorsComeAndGo",
                 {{"a.hcl", "server \"sql01\" {}\n"}, {"b.hcl", "server \"sql01\" {}\n"}},
                 {{open("a.hcl", "server \"sql01\" {}\n"), {"a.hcl"}},
                  {change("a.hcl", "server \"sql01\" {\n"), {"a.hcl"}},
                  {change("a.hcl", "server \"sql01\" { bad = 1 }\n"), {"a.hcl"}},
                  {change("a.hcl", "server \"sql01\" {}\n"), {"a.hcl"}}}},
        Sequence{
            "DefaultsChangeTheEntries",
            {{"a.hcl", "defaults {\n  credential = \"c1\"\n  tags = [\"T\"]\n}\nserver \"x\" {\n  tags = [\"u\"]\n}\n"},
             {"b.hcl", "server \"X\" {}\n"}},
            {{open("a.hcl", "defaults {\n  credential = \"c2\"\n}\nserver \"x\" {\n  tags = [\"u\"]\n}\n"), {"a.hcl"}},
             {writtenQuietly("b.hcl", "server \"y\" {}\nserver \"x\" {}\n"), {}},
             {change("a.hcl", "defaults {\n  ignore_backups_list = [\"DB\"]\n}\nserver \"z\" {}\n"), {"a.hcl"}}}},
        Sequence{"ManyFilesOneEditedInTheMiddle",
                 manyFiles(),
                 {{open("d2/f18.hcl", "server \"s0\" {}\nserver \"t0\" {}\n"), {"d2/f18.hcl"}},
                  {change("d2/f18.hcl", "server \"s18\" {}\n"), {"d2/f18.hcl"}},
                  {written("d0/f00.hcl", "server \"t5\" {}\n"), {}},
                  {close("d2/f18.hcl"), {"d2/f18.hcl"}}}}),
    [](const ::testing::TestParamInfo<Sequence>& info) { return std::string(info.param.name); });

TEST(Workspace, DecodesOnlyTheFilesThatChanged) {
  // Forty files without findings: after the first load, only a changed file
  // on disk is read again, and an open document not at all.
  testsupport::MemoryFs memory;
  for (int i = 0; i < 40; ++i)
    memory.write("/w/servers/f" + std::to_string(i + 10) + ".hcl", "server \"s" + std::to_string(i) + "\" {}\n");
  CountingFs fs(memory);
  Workspace w(fs, Encoding::Utf16);
  w.setFolder(native("/w"));
  w.diagnose({});
  EXPECT_EQ(fs.reads.size(), 40u);
  const std::string f20 = native("/w/servers/f20.hcl");

  fs.reads.clear();
  w.open(f20, "server \"s10\" {}\n");
  w.diagnose({f20});
  *w.mutableText(f20) = "server \"s10b\" {}\n";
  w.diagnose({f20});
  EXPECT_EQ(fs.reads, std::vector<std::string>{});

  // The same size and time on disk: read again only when the watcher says so.
  memory.write("/w/servers/f30.hcl", "server \"s99\" {}\n");
  w.diagnose({});
  EXPECT_EQ(fs.reads, std::vector<std::string>{});
  w.changedOnDisk(native("/w/servers/f30.hcl"));
  w.diagnose({});
  EXPECT_EQ(fs.reads, std::vector<std::string>{"/w/servers/f30.hcl"});

  // Another size: read again without a word.
  fs.reads.clear();
  memory.write("/w/servers/f31.hcl", "server \"s100\" {}\n");
  w.close(f20);
  w.diagnose({f20});
  EXPECT_EQ(fs.reads, (std::vector<std::string>{"/w/servers/f20.hcl", "/w/servers/f31.hcl"}));
  EXPECT_NE(w.connections().find("s99"), nullptr);
  EXPECT_NE(w.connections().find("s100"), nullptr);
  EXPECT_NE(w.connections().find("s10"), nullptr);
  EXPECT_EQ(w.connections().find("s10b"), nullptr);
  EXPECT_EQ(w.connections().size(), 40u);
}

}  // namespace
}  // namespace lsp
