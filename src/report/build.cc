#include "report/build.h"

#include <map>
#include <memory>

#include "report/positions.h"
#include "report/text.h"

namespace report {

namespace {

// Reads each file at most once, and only when a finding needs a position.
class Positions {
 public:
  Positions(const c2::Load& load, platform::FileSystem& fs) : load_(load), fs_(fs) {}

  std::optional<Region> region(size_t file, uint32_t start, uint32_t end) {
    const FilePositions* p = get(file);
    if (p == nullptr) return std::nullopt;
    return p->region(start, end);
  }

 private:
  const FilePositions* get(size_t file) {
    if (file >= load_.files.size()) return nullptr;
    auto it = cache_.find(file);
    if (it == cache_.end()) {
      auto bytes = fs_.readFile(load_.files[file]);
      std::unique_ptr<FilePositions> p;
      if (bytes) p = std::make_unique<FilePositions>(std::move(*bytes));
      it = cache_.emplace(file, std::move(p)).first;
    }
    return it->second.get();
  }

  const c2::Load& load_;
  platform::FileSystem& fs_;
  std::map<size_t, std::unique_ptr<FilePositions>> cache_;
};

std::string decodeMessage(const hcl::Diagnostic& d) {
  std::string out = d.summary;
  if (!d.detail.empty()) out += "; " + d.detail;
  return out;
}

// Makes the findings of a load in report order: the unlisted folders, the
// load's error when no failed file tells it (the folder could not be found,
// or a load that does not collect kept only its error), each file that
// failed, then the load's own findings. Given where the load's files are shown from and
// how to turn offsets into positions, texts are made valid and findings
// placed; without, texts stay as given and nothing is placed.
class Findings {
 public:
  Findings(const c2::Load& load, const Folder* folder = nullptr, Positions* positions = nullptr)
      : load_(load), folder_(folder), positions_(positions) {}

  std::vector<Finding> make() {
    if (load_.unlisted) unlisted(*load_.unlisted, load_.unlistedFolder);
    for (const auto& u : load_.laterUnlisted) unlisted(u.error, u.folder);
    if (load_.error && load_.failures.empty()) add(c2::Rule::Read, load_.error->text());
    for (const auto& failure : load_.failures) {
      if (failure.readError) {
        add(c2::Rule::Read, failure.readError->text()).at.file = file(failure.file);
        continue;
      }
      for (const auto& d : failure.diags) {
        Finding& f = add(c2::Rule::Decode, decodeMessage(d));
        if (d.severity == hcl::Severity::Warning) f.severity = Severity::Warning;
        if (folder_ == nullptr) continue;
        f.at.file = file(failure.file);
        if (d.subject) f.at.region = positions_->region(failure.file, d.subject->start.byte, d.subject->end.byte);
      }
    }
    for (const auto& found : load_.findings) {
      Finding& f = add(found.rule, found.text);
      if (folder_ == nullptr) continue;
      f.at = place(found.at);
      if (found.first) {
        f.related.push_back(place(*found.first));
        f.related.back().message = "first defined here";
      }
    }
    return std::move(out_);
  }

 private:
  Finding& add(c2::Rule rule, std::string_view text) {
    out_.push_back({rule, Severity::Error, folder_ != nullptr ? validText(text) : std::string(text), {}, {}});
    return out_.back();
  }
  void unlisted(const base::Error& e, const std::string& path) {
    Finding& f = add(c2::Rule::UnlistedFolder, e.text());
    if (folder_ != nullptr) f.at.file = shownPath(path, folder_->cwd);
  }
  std::string file(size_t i) const { return folder_ != nullptr ? shownPath(load_.files[i], folder_->cwd) : ""; }
  Location place(const c2::Where& w) const {
    Location l;
    l.file = file(w.file);
    l.region = positions_->region(w.file, w.span.start, w.span.end);
    return l;
  }

  const c2::Load& load_;
  const Folder* folder_;
  Positions* positions_;
  std::vector<Finding> out_;
};

Counts countsOf(const c2::Load& load) {
  if (load.error) return {};
  return {load.connections.size(), load.agNames.size(), load.files.size()};
}

}  // namespace

Report build(const c2::Load& load, const Folder& folder, platform::FileSystem& fs) {
  Report r;
  r.counts = countsOf(load);
  r.files.reserve(load.files.size());
  for (const auto& f : load.files) r.files.push_back(shownPath(f, folder.cwd));
  Positions positions(load, fs);
  r.findings = Findings(load, &folder, &positions).make();
  return r;
}

Report consoleReport(const c2::Load& load) {
  Report r;
  r.counts = countsOf(load);
  r.findings = Findings(load).make();
  return r;
}

}  // namespace report
