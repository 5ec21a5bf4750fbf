// The linter's machine-readable reports over a folder of one or two
// generated configuration files (the input split at its first form feed):
// the JSON and SARIF outputs always parse, every position lies inside its
// file on disk, and the counts and findings agree with the text form's load.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "base/unicode.h"
#include "c2/config_map.h"
#include "check.h"
#include "report/build.h"
#include "report/report.h"

namespace {

// A read-only folder tree held in memory: files by full path.
class MemoryFileSystem final : public platform::FileSystem {
 public:
  // The map is taken by value and nothing here changes it afterwards, since both writing calls
  // fail. Every load in a run therefore reads the same bytes.
  explicit MemoryFileSystem(std::map<std::string, std::string> files) : files_(std::move(files)) {}

  base::Result<std::string> readFile(const std::string& path) override {
    auto it = files_.find(path);
    if (it == files_.end()) return base::Fail(base::Error("open " + path + ": no such file"));
    return it->second;
  }
  base::Status writeFileAtomic(const std::string&, std::string_view, uint32_t) override {
    return base::Fail(base::Error("read-only"));
  }
  base::Status mkdirAll(const std::string&, uint32_t) override { return base::Fail(base::Error("read-only")); }
  // Folders are not stored: a path counts as one when some file lies below it. With "/s/b/c.hcl"
  // held, "/s/b" is a folder, while "/s/x" fails as not found.
  base::Result<platform::FileInfo> lstat(const std::string& path) override {
    platform::FileInfo info;
    info.name = std::string(platform::baseName(path));
    if (files_.count(path) != 0) return info;
    if (isFolder(path)) {
      info.isDir = true;
      return info;
    }
    // The error code goes along with the text so that a caller can tell a missing path from other
    // failures.
    return base::Fail(
        base::Error("lstat " + path + ": no such file", std::make_error_code(std::errc::no_such_file_or_directory)));
  }
  base::Result<std::vector<platform::FileInfo>> readDir(const std::string& path) override {
    // The map sorts the names and merges repeats, so a folder holding several files is listed
    // once.
    std::map<std::string, bool> names;  // name, is a folder
    // The trailing slash keeps a sibling such as "/sx/a.hcl" out of the listing of "/s".
    const std::string prefix = path + "/";
    for (const auto& [p, _] : files_) {
      if (p.compare(0, prefix.size(), prefix) != 0) continue;
      std::string rest = p.substr(prefix.size());
      size_t slash = rest.find('/');
      // Without a slash `find` gives npos and the whole rest is the name of a file. For "/s",
      // "/s/a.hcl" gives "a.hcl" as a file and "/s/b/c.hcl" gives "b" as a folder.
      names[rest.substr(0, slash)] |= slash != std::string::npos;
    }
    std::vector<platform::FileInfo> out;
    for (const auto& [name, folder] : names) {
      platform::FileInfo info;
      info.name = name;
      info.isDir = folder;
      out.push_back(info);
    }
    return out;
  }

 private:
  bool isFolder(const std::string& path) const {
    for (const auto& [p, _] : files_)
      if (p.compare(0, path.size() + 1, path + "/") == 0) return true;
    return false;
  }
  std::map<std::string, std::string> files_;
};

// The lines of a file as positions count them: each ends at "\n".
std::vector<std::string_view> lines(std::string_view bytes) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n') {
      out.push_back(bytes.substr(start, i - start));
      start = i + 1;
    }
  }
  // What follows the last line feed is a line too, even when empty: "a\n" gives "a" and "", and an
  // empty file gives one empty line. A position at the very end of a file thus still has a line to
  // lie on.
  out.push_back(bytes.substr(start));
  return out;
}

// Lines and columns count from 1, and a column may be one past the last character, where a region
// can end. A grapheme holds at least one code point, so the code-point column is never the smaller
// one. For "e", a combining accent and "x", the column goes up to 3 and the code-point column up
// to 4.
void checkInside(const report::Position& p, const std::string& bytes, const std::string& what) {
  auto ls = lines(bytes);
  FUZZ_CHECK(p.line >= 1 && p.line <= ls.size(), what + ": line " + std::to_string(p.line));
  std::string_view line = ls[p.line - 1];
  FUZZ_CHECK(p.column >= 1 && p.column <= base::graphemeCount(line) + 1,
             what + ": column " + std::to_string(p.column) + " of line " + std::to_string(p.line));
  FUZZ_CHECK(p.codePointColumn >= p.column && p.codePointColumn <= base::runeCount(line) + 1,
             what + ": code-point column " + std::to_string(p.codePointColumn));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::map<std::string, std::string> files;
  // Only the first form feed splits; later ones stay in the second file's text. A form feed at the
  // very end still makes a second file, an empty one.
  size_t split = input.find('\f');
  if (split == std::string::npos) {
    files["/s/a.hcl"] = input;
  } else {
    files["/s/a.hcl"] = input.substr(0, split);
    files["/s/b/c.hcl"] = input.substr(split + 1);
  }
  // Keyed by the names the findings use, without the leading slash. The count() test matters:
  // files[] on a missing key would add it, and the file system built below would then hold a
  // second file the input never had.
  const std::map<std::string, std::string> byName{{"s/a.hcl", files["/s/a.hcl"]},
                                                  {"s/b/c.hcl", files.count("/s/b/c.hcl") ? files["/s/b/c.hcl"] : ""}};
  MemoryFileSystem fs(files);

  c2::Load text = c2::loadFolder(fs, "/s");
  // The same folder again, now gathering its failures in a list; the checks below hold this load
  // and the plain one against each other.
  c2::Load collected = c2::loadFolder(fs, "/s", c2::LoadOptions{true, {}});
  report::Report r = report::build(collected, {"/s", "/"}, fs);

  // The counts are the text form's.
  const report::Report textReport = report::consoleReport(text);
  const report::Counts& want = textReport.counts;
  FUZZ_CHECK(r.counts.instances == want.instances && r.counts.ag == want.ag && r.counts.files == want.files,
             "the counts differ from the text form's");
  FUZZ_CHECK(r.files.size() == files.size(), "a file is missing from the list");
  // Something is found exactly when the text form finds something; when
  // every file decodes, the key findings are the text form's, and each
  // duplicate also says where the kept entry is.
  FUZZ_CHECK(textReport.findings.empty() == r.findings.empty(),
             "the report and the text form disagree on finding anything");
  if (!text.error) {
    FUZZ_CHECK(collected.findings.size() == text.findings.size(), "the findings differ from the text form's");
    // Bounded by both sizes, so that neither list is read past its end if they differ.
    for (size_t i = 0; i < collected.findings.size() && i < text.findings.size(); ++i) {
      const c2::Finding& c = collected.findings[i];
      const c2::Finding& t = text.findings[i];
      FUZZ_CHECK(c.rule == t.rule && c.text == t.text && c.at == t.at, "a finding differs from the text form's");
      // Compares two truth values, so it checks both ways: an invalid key must have no earlier
      // entry, and a finding of another rule must have one.
      FUZZ_CHECK(c.first.has_value() == (c.rule != c2::Rule::InvalidKey), "a duplicate's kept entry is not found");
    }
  }
  FUZZ_CHECK(text.error.has_value() == !collected.failures.empty(), "the failures differ from the text form's");
  if (text.error) FUZZ_CHECK(collected.error->text() == text.error->text(), "the first failure differs");

  // Every position lies inside its file.
  for (const auto& f : r.findings) {
    // The finding's own place and its related ones go through the same checks. The pointers stay
    // valid because the report is not changed during the loop.
    std::vector<const report::Location*> places{&f.at};
    for (const auto& l : f.related) places.push_back(&l);
    for (const report::Location* l : places) {
      // A location without a region names no position, so there is nothing to check.
      if (!l->region) continue;
      auto it = byName.find(l->file);
      FUZZ_CHECK(it != byName.end(), "a finding names an unknown file: " + l->file);
      const std::string rule(report::ruleId(f.rule));
      checkInside(l->region->start, it->second, rule + " start");
      checkInside(l->region->end, it->second, rule + " end");
      const auto& s = l->region->start;
      const auto& e = l->region->end;
      // An empty region passes: 3:5 to 3:5 is in order, 3:5 to 3:4 is not. Columns are compared
      // only on the same line.
      FUZZ_CHECK(s.line < e.line || (s.line == e.line && s.column <= e.column),
                 rule + ": the region ends before it starts");
    }
  }

  // The outputs parse, and say as much as the report holds.
  const std::string json = report::json(r);
  FUZZ_CHECK(nlohmann::json::accept(json), "the JSON output does not parse");
  FUZZ_CHECK(json.find('\n') == std::string::npos, "the JSON output is not one line");
  const std::string sarif = report::sarif(r);
  FUZZ_CHECK(nlohmann::json::accept(sarif), "the SARIF output does not parse");
  // With exceptions turned off, malformed text would give a discarded value instead of throwing.
  auto log = nlohmann::json::parse(sarif, nullptr, false);
  FUZZ_CHECK(log["runs"][0]["results"].size() == r.findings.size(), "SARIF results differ from the findings");
  const std::string github = report::github(r);
  size_t lineCount = 0;
  for (char c : github) lineCount += c == '\n';
  // One line for each finding and one more, so two findings give three line feeds. A raw line feed
  // let through from a finding's text would raise the count.
  FUZZ_CHECK(lineCount == r.findings.size() + 1, "a GitHub command is not one line");
  return 0;
}
